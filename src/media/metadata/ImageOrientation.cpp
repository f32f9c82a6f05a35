/*
 * Undoes how an image was stored by turning each Exif orientation into a mirror, a clockwise
 * rotation, or both.
 */
#include "media/metadata/ImageOrientation.h"

#include <QTransform>

namespace {

QImage rotated(const QImage& image, int degreesClockwise) {
    // In Qt's y-down image coordinates, a positive angle turns clockwise.
    return image.transformed(QTransform().rotate(degreesClockwise));
}

} // namespace

QImage orientedImage(const QImage& stored, int exifOrientation) {
    switch (exifOrientation) {
    case 2:
        return stored.mirrored(true, false);
    case 3:
        return rotated(stored, 180);
    case 4:
        return stored.mirrored(false, true);
    case 5:
        // Cases 5 and 7 both mirror left-to-right first. Rotating that by 270 or by 90 gives the
        // two diagonal flips.
        return rotated(stored.mirrored(true, false), 270);
    case 6:
        return rotated(stored, 90);
    case 7:
        return rotated(stored.mirrored(true, false), 90);
    case 8:
        return rotated(stored, 270);
    default:
        return stored;
    }
}
