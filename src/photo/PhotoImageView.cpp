/*
 * Paints the image into imageRect(), and every setter asks for a repaint through update(). The
 * zoom and offset setters emit and repaint only when the value really changes, while setImage
 * always does both.
 */
#include "photo/PhotoImageView.h"

#include <QPainter>

PhotoImageView::PhotoImageView(QQuickItem* parent) : QQuickPaintedItem(parent) {
    setAntialiasing(true);
}

void PhotoImageView::setImage(const QImage& image) {
    image_ = image;
    emit imageChanged();
    update();
}

void PhotoImageView::setZoom(double zoom) {
    if (zoom != zoom_) {
        zoom_ = zoom;
        emit zoomChanged();
        update();
    }
}

void PhotoImageView::setOffset(QPointF offset) {
    if (offset != offset_) {
        offset_ = offset;
        emit offsetChanged();
        update();
    }
}

QRectF PhotoImageView::imageRect() const {
    // A null image or a zero-sized item has nowhere to draw, so an empty rectangle comes back.
    if (image_.isNull() || width() <= 0 || height() <= 0) {
        return {};
    }
    // A 4000×3000 image in an 800×800 item fits to 800×600. With zoom 2 it becomes 1600×1200,
    // centred on the item's middle shifted by offset.
    const QSizeF fitted = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatio) * zoom_;
    const QPointF centre(width() / 2 + offset_.x(), height() / 2 + offset_.y());
    return {centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted};
}

void PhotoImageView::paint(QPainter* painter) {
    if (image_.isNull()) {
        return;
    }
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(imageRect(), image_);
}
