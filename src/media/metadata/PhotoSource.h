// One image file opened for reading, from all of its bytes or only its beginning: the
// properties it states (Exif, TIFF, GPS, DNG, pixel size, colour) and the previews it embeds.
// Safe to use on any thread; never throws.
#pragma once

#include "media/FilePieces.h"
#include "media/PhotoFormat.h"
#include "media/metadata/ImageProperties.h"

#include <QByteArray>
#include <QImage>
#include <QList>

#include <memory>
#include <optional>

class PhotoSource {
public:
    // `bytes` are the whole file or its first bytes; the source reads what they hold. A HEIF
    // file's index points into the whole file of `fileSize` bytes (at least the bytes at hand):
    // what lies past them reads as zeros without taking memory.
    PhotoSource(QByteArray bytes, PhotoFormat format, qint64 fileSize = 0);
    // The same from the pieces read of a file: a HEIF file's items may lie in any of them.
    PhotoSource(FilePieces pieces, PhotoFormat format);
    ~PhotoSource();
    PhotoSource(const PhotoSource&) = delete;
    PhotoSource& operator=(const PhotoSource&) = delete;

    ImageProperties properties() const;

    // The smallest embedded preview whose long side reaches `size`, oriented as the photo is
    // shown. When none is that large: the largest one if `acceptSmaller` (never for HEIF), else
    // none. A JPEG's preview loses a camera's black bars and serves only when it has the photo's
    // shape, as a HEIF thumbnail item does.
    std::optional<QImage> embeddedPreview(int size, bool acceptSmaller) const;

    // A HEIF file's items that embeddedPreview(size, false) reads: the thumbnail it takes (the
    // smallest in the photo's shape reaching `size`) and the Exif block. Empty when no
    // thumbnail serves, and for other formats.
    QList<quint32> previewItems(int size) const;

    // A preview the file keeps apart from its Exif block (a JPEG's multi-picture preview, a
    // DNG's preview past its first bytes), given as its own JPEG bytes; treated as
    // embeddedPreview treats the format's previews. None unless its long side reaches `size`
    // or `acceptSmaller`.
    std::optional<QImage> separatePreview(const QByteArray& jpeg, int size,
                                          bool acceptSmaller = false) const;

    // The image itself, oriented as shown and scaled down to a long side of at most
    // `maxPixelSize`; a null image when it cannot be decoded. A raw photo is developed.
    QImage decodedImage(int maxPixelSize) const;

private:
    // Decodes a preview of `stored` pixels scaled to `size`, without a camera's bars, in the
    // photo's shape and orientation; none otherwise.
    std::optional<QImage> finishedPreview(QByteArray data, QSize stored, int size) const;

    struct Parts;
    FilePieces pieces_;
    // The bytes held from the start on.
    QByteArray bytes_;
    PhotoFormat format_;
    std::unique_ptr<Parts> parts_;
};

// The most pixels a photo may have: more than any camera makes (200 megapixels at most). A
// file declaring more is a decompression bomb and is not decoded.
inline constexpr qint64 largestPhotoPixels = qint64(16384) * 16384;

// Sets up the image libraries once per process: Exiv2's warnings about odd files would flood
// the console, and its XMP parser must be initialised before threads use it. Qt refuses images
// above 128 MB by default, less than a full-size 50-megapixel photo needs; its limit becomes
// the largest photo in 32-bit colour.
void initializeImageLibraries();
