/*
 * Paints one QImage into a Quick item, scaled to fit or to fill, centred, and clipped to a rounded
 * rectangle. Each setter emits its signal and schedules a repaint only when the value changes.
 */
#include "browser/FileImageView.h"

#include <QPainter>
#include <QPainterPath>

FileImageView::FileImageView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void FileImageView::setImageValue(const QVariant& value) {
    // A variant holding no image converts to a null QImage, so clearing and a non-image value act
    // alike; going from null to null emits nothing.
    QImage image = value.value<QImage>();
    if (image.isNull() && image_.isNull()) {
        return;
    }
    image_ = std::move(image);
    emit imageChanged();
    update();
}

void FileImageView::setFills(bool fills) {
    if (fills != fills_) {
        fills_ = fills;
        emit fillsChanged();
        update();
    }
}

void FileImageView::setRadius(qreal radius) {
    if (radius != radius_) {
        radius_ = radius;
        emit radiusChanged();
        update();
    }
}

void FileImageView::paint(QPainter* painter) {
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Fitting a 400×300 image into a 100×100 item gives 100×75 at y 12.5; filling gives about
    // 133×100 at x about −16.7, so the target spills past both sides.
    const QSizeF drawn =
        QSizeF(image_.size())
            .scaled(size(), fills_ ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
    const QRectF target((width() - drawn.width()) / 2, (height() - drawn.height()) / 2,
                        drawn.width(), drawn.height());
    QPainterPath shape;
    // Clipping to the part of the target inside the item rounds the item's corners when filling
    // and the image's own corners when fitting.
    shape.addRoundedRect(target.intersected(boundingRect()), radius_, radius_);
    painter->setClipPath(shape);
    painter->drawImage(target, image_);
}
