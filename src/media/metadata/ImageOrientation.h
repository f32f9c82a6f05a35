// Turning a stored image upright by its Exif orientation (1 to 8); other values leave it.
#pragma once

#include <QImage>

QImage orientedImage(const QImage& stored, int exifOrientation);
