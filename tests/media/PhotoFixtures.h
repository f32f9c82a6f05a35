// Photos made by the tests themselves: pictures painted with Qt, Exif written with Exiv2,
// HEIC encoded with libheif, DNG files laid out by hand.
#pragma once

#include "LocalTestFiles.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <exiv2/exiv2.hpp>

#include <functional>

// A picture with a distinct colour in each quarter, so orientation and scaling show.
QImage quarteredPicture(QSize size);

// Writes `picture` as a JPEG (quality 90) with the Exif data `fill` sets; with a JPEG
// thumbnail in the Exif block of long side `thumbnailSide` unless 0.
void writeJpegWithExif(const QString& path, const QImage& picture,
                       const std::function<void(Exiv2::ExifData&)>& fill, int thumbnailSide = 0);

// Sets Exif data in an existing file of any format Exiv2 writes.
void writeExif(const QString& path, const std::function<void(Exiv2::ExifData&)>& fill);

// A HEIC of `picture`, with an HEIF thumbnail item of long side `thumbnailSide` unless 0, and
// `exif` attached unless empty.
QByteArray heicBytes(const QImage& picture, int thumbnailSide, const QByteArray& exif = {});

// A little-endian DNG whose first directory is the raw mosaic of `picture` (16 bits per
// sample) with a JPEG preview of long side `previewSide` in a SubIFD written after the raw
// data (none when 0). Its first
// directory also carries make, model, DNG version 1.4.0.0 and a white level of 15300.
QByteArray handMadeDng(const QImage& picture, int previewSide);

// Exif as a TIFF-structured block for containers (HEIF).
QByteArray exifBlock(const std::function<void(Exiv2::ExifData&)>& fill);
