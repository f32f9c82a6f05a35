// Draws a photo fitted to the item, enlarged by `zoom` around the centre and moved by
// `offset`; painted from the full image each time, so a zoomed photo stays sharp.
#pragma once

#include <QImage>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class PhotoImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Anything but an image, such as undefined, shows nothing.
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)
    Q_PROPERTY(QPointF offset READ offset WRITE setOffset NOTIFY offsetChanged)

public:
    explicit PhotoImageView(QQuickItem* parent = nullptr);

    const QImage& image() const { return image_; }
    void setImage(const QImage& image);
    QVariant imageValue() const { return image_; }
    void setImageValue(const QVariant& value) { setImage(value.value<QImage>()); }
    bool hasImage() const { return !image_.isNull(); }
    double zoom() const { return zoom_; }
    void setZoom(double zoom);
    QPointF offset() const { return offset_; }
    void setOffset(QPointF offset);

    // Where the image is drawn, in the item's coordinates.
    QRectF imageRect() const;

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void zoomChanged();
    void offsetChanged();

private:
    QImage image_;
    double zoom_ = 1;
    QPointF offset_;
};
