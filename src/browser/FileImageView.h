// Draws an image the view model holds (a row thumbnail, the inspector's preview): fitted
// inside the item, or filling it and cut to its shape, with rounded corners.
#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

class FileImageView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // Anything but an image, such as undefined, draws nothing.
    Q_PROPERTY(QVariant image READ imageValue WRITE setImageValue NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
    // False fits the whole image inside; true fills the item and cuts what sticks out.
    Q_PROPERTY(bool fills READ fills WRITE setFills NOTIFY fillsChanged)
    // Corners of the drawn image are rounded to this radius.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // The image's own size in pixels, for laying out around it.
    Q_PROPERTY(QSize imageSize READ imageSize NOTIFY imageChanged)

public:
    explicit FileImageView(QQuickItem* parent = nullptr);

    QVariant imageValue() const { return image_; }
    void setImageValue(const QVariant& value);
    bool hasImage() const { return !image_.isNull(); }
    bool fills() const { return fills_; }
    void setFills(bool fills);
    qreal radius() const { return radius_; }
    void setRadius(qreal radius);
    QSize imageSize() const { return image_.size(); }

    void paint(QPainter* painter) override;

signals:
    void imageChanged();
    void fillsChanged();
    void radiusChanged();

private:
    QImage image_;
    bool fills_ = false;
    qreal radius_ = 0;
};
