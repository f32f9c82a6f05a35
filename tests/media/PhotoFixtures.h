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
#include <optional>
#include <vector>

// A picture with a distinct colour in each quarter, so orientation and scaling show.
QImage quarteredPicture(QSize size);

// quarteredPicture with sensor-like grain, so that its JPEG weighs what a camera's does and the
// first bytes of the file hold only its beginning.
QImage grainyPicture(QSize size);

// `picture` as a JPEG (quality 90) without metadata.
QByteArray plainJpeg(const QImage& picture);

// A grainy photo by "Testmaker" with an Exif thumbnail of long side 120, too small for the
// sizes the views ask.
QByteArray grainyCameraJpeg(QSize size);

// Writes `picture` as a JPEG (quality 90) with the Exif data `fill` sets; with a JPEG
// thumbnail in the Exif block of long side `thumbnailSide` unless 0.
void writeJpegWithExif(const QString& path, const QImage& picture,
                       const std::function<void(Exiv2::ExifData&)>& fill, int thumbnailSide = 0);

// Sets Exif data in an existing file of any format Exiv2 writes.
void writeExif(const QString& path, const std::function<void(Exiv2::ExifData&)>& fill);

// A HEIC of `picture`, with an HEIF thumbnail item of long side `thumbnailSide` unless 0, and
// `exif` attached unless empty. With `paddingBeforeThumbnail` bytes of XMP attached before the
// thumbnail is added, the thumbnail's and Exif's data lie that much further in.
QByteArray heicBytes(const QImage& picture, int thumbnailSide, const QByteArray& exif = {},
                     qint64 paddingBeforeThumbnail = 0);

// A little-endian DNG whose first directory is the raw mosaic of `picture` (16 bits per
// sample) with a JPEG preview of long side `previewSide` in a SubIFD written after the raw
// data (none when 0). Its first
// directory also carries make, model, DNG version 1.4.0.0 and a white level of 15300. With a
// `headThumbnailSide`, the first directory is a JPEG thumbnail of that long side written before
// the raw data, and the raw mosaic and the preview are its SubIFDs, as phones write them.
QByteArray handMadeDng(const QImage& picture, int previewSide, int headThumbnailSide = 0);

// A picture a multi-picture JPEG lists after its own: its kind (the entry's attributes, such as
// 0x010001 for a large thumbnail of VGA class, 0x010002 for one of Full HD class, 0 for an
// undefined picture such as a gain map) and its JPEG bytes, appended in the given order. The
// entry states the true place and size unless told other numbers, as a damaged or hostile file
// would (the offset counts from the index's byte-order mark, as stored).
struct ListedPicture {
    ListedPicture(quint32 attributes, QByteArray jpeg, std::optional<quint32> statedOffset = {},
                  std::optional<quint32> statedLength = {})
        : attributes(attributes), jpeg(std::move(jpeg)), statedOffset(statedOffset),
          statedLength(statedLength) {}

    quint32 attributes;
    QByteArray jpeg;
    std::optional<quint32> statedOffset;
    std::optional<quint32> statedLength;
};

// `primary` (a whole JPEG) with a big-endian multi-picture index (APP2 "MPF") inserted after its
// Exif block and `pictures` appended.
QByteArray multiPictureJpeg(const QByteArray& primary, const std::vector<ListedPicture>& pictures);

// Exif as a TIFF-structured block for containers (HEIF).
QByteArray exifBlock(const std::function<void(Exiv2::ExifData&)>& fill);
