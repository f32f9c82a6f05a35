// One image file opened for reading, from all of its bytes or only its beginning: the
// properties it states (Exif, TIFF, GPS, DNG, pixel size, colour) and the previews it embeds.
// Safe to use on any thread; never throws.
#pragma once

#include "media/PhotoFormat.h"
#include "media/metadata/ImageProperties.h"

#include <QByteArray>
#include <QImage>

#include <memory>
#include <optional>

class PhotoSource {
public:
    // `bytes` are the whole file or its first bytes; the source reads what they hold.
    PhotoSource(QByteArray bytes, PhotoFormat format);
    ~PhotoSource();
    PhotoSource(const PhotoSource&) = delete;
    PhotoSource& operator=(const PhotoSource&) = delete;

    ImageProperties properties() const;

    // The smallest embedded preview whose long side reaches `size`, oriented as the photo is
    // shown. When none is that large: the largest one if `acceptSmaller`, else none.
    std::optional<QImage> embeddedPreview(int size, bool acceptSmaller) const;

    // The image itself, oriented as shown and scaled down to a long side of at most
    // `maxPixelSize`; a null image when it cannot be decoded. A raw photo is developed.
    QImage decodedImage(int maxPixelSize) const;

private:
    struct Parts;
    QByteArray bytes_;
    PhotoFormat format_;
    std::unique_ptr<Parts> parts_;
};

// Sets up the image libraries once per process: Exiv2's BMFF (HEIF) support is off unless
// switched on, its warnings about odd files would flood the console, and its XMP parser must
// be initialised before threads use it. Qt refuses images above 128 MB by default, less than
// a full-size 50-megapixel photo needs.
void initializeImageLibraries();
