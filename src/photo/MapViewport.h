// The camera of the map view: the centre, the zoom and the view's size, and from them the
// raster tiles to draw and where a position falls on screen (Web Mercator, 256-pixel tiles).
#pragma once

#include <QObject>
#include <QPointF>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class MapViewport : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double viewWidth READ viewWidth WRITE setViewWidth NOTIFY changed)
    Q_PROPERTY(double viewHeight READ viewHeight WRITE setViewHeight NOTIFY changed)
    Q_PROPERTY(double zoom READ zoom NOTIFY changed)
    Q_PROPERTY(double centerLatitude READ centerLatitude NOTIFY changed)
    Q_PROPERTY(double centerLongitude READ centerLongitude NOTIFY changed)
    // Each tile: `source` (its address), `x`, `y` and `size` in view pixels.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)

public:
    static constexpr int tileSize = 256;
    static constexpr double minimumZoom = 1;
    static constexpr double maximumZoom = 19;

    using QObject::QObject;

    double viewWidth() const { return width_; }
    void setViewWidth(double width);
    double viewHeight() const { return height_; }
    void setViewHeight(double height);
    double zoom() const { return zoom_; }
    double centerLatitude() const;
    double centerLongitude() const;
    QVariantList tiles() const;

    // Centres the view on the position and zooms so that a region of the given spans (in
    // degrees) fits in it.
    Q_INVOKABLE void showRegion(double latitude, double longitude, double latitudeSpan,
                                double longitudeSpan);
    // Moves the map with the pointer: a drag to the right shows what lies to the west.
    Q_INVOKABLE void pan(double dx, double dy);
    // Zooms by `factor`, keeping the map point under (x, y) in place.
    Q_INVOKABLE void zoomAround(double factor, double x, double y);
    // Where the position is drawn, in view pixels.
    Q_INVOKABLE QPointF viewPoint(double latitude, double longitude) const;

signals:
    void changed();

private:
    double worldSize() const;

    double width_ = 0;
    double height_ = 0;
    double zoom_ = minimumZoom;
    // The centre in Web Mercator coordinates, both in 0…1 from the north-west corner.
    double centerX_ = 0.5;
    double centerY_ = 0.5;
};
