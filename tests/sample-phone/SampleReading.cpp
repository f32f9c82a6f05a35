/*
 * Helpers shared by the sample-phone tests. One resolves paths inside the built sample tree; the
 * others compare pictures by the mean colour of a relative region and by the largest per-channel
 * difference between two colours.
 */
#include "SampleReading.h"

#include <QFile>
#include <algorithm>
#include <cstdlib>

QString samplePhonePath(const QString& relativePath) {
    const QString root = QStringLiteral(SAMPLE_PHONE_DIR);
    // An empty relative path gives the root itself, with no trailing slash.
    return relativePath.isEmpty() ? root : root + '/' + relativePath;
}

QColor meanColour(const QImage& image, const QRectF& area) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    // The relative area is scaled to pixels and truncated, and width and height are held to at
    // least one pixel so count is never zero. For example, a width of 0.1 on a 5-pixel-wide image
    // gives 0, which becomes 1.
    const QRect pixels(static_cast<int>(area.left() * rgb.width()),
                       static_cast<int>(area.top() * rgb.height()),
                       std::max(1, static_cast<int>(area.width() * rgb.width())),
                       std::max(1, static_cast<int>(area.height() * rgb.height())));
    long long red = 0, green = 0, blue = 0, count = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb pixel = rgb.pixel(x, y);
            red += qRed(pixel);
            green += qGreen(pixel);
            blue += qBlue(pixel);
            ++count;
        }
    }
    // Integer division truncates each channel mean toward zero.
    return QColor(static_cast<int>(red / count), static_cast<int>(green / count),
                  static_cast<int>(blue / count));
}

int colourDistance(const QColor& left, const QColor& right) {
    return std::max({std::abs(left.red() - right.red()), std::abs(left.green() - right.green()),
                     std::abs(left.blue() - right.blue())});
}
