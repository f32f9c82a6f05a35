// Making a thumbnail and reading the metadata from a photo's bytes: blocking work for a worker
// thread.
#pragma once

#include "media/PhotoFormat.h"
#include "media/metadata/PhotoMetadata.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

struct GeneratedThumbnail {
    QImage image;
    // The JPEG bytes that the cache stores.
    QByteArray data;
    PhotoMetadata metadata;
};

// How many bytes of a file's beginning to read first for the formats that carry a preview
// usable on its own: a DNG's previews lie within its first 4 MiB, a JPEG's Exif block (at most
// 64 KiB) at its start, and a HEIF file's index, which tells where its thumbnail lies, near
// its start. Zero for the rest.
qint64 previewPrefixBytes(PhotoFormat format);

// How many bytes the quick path wants once it has seen `prefix`: more than the prefix holds
// when a JPEG's Exif block or frame header (which gives the pixel size) ends beyond it, up to
// 256 KiB, or when a HEIF file's thumbnail or Exif item does, up to 4 MiB; otherwise the
// prefix's own size.
qint64 previewPrefixBytesNeeded(PhotoFormat format, const QByteArray& prefix);

// How far a HEIF file's head is read at most for its thumbnail and Exif items.
inline constexpr qint64 heifPreviewBytesLimit = 4 * 1024 * 1024;

// The largest file that is read whole to make a thumbnail: raw photos of 200 megapixels stay
// well below it.
inline constexpr qint64 largestPhotoFileBytes = qint64(1) << 30;

// From a file's first bytes: the embedded preview whose long side reaches `size` (for a DNG
// also a smaller one, as raw previews go), with the metadata the beginning states. None sends
// the caller to the whole file. `fileSize` lets a HEIF index be read against the whole file
// without holding it.
std::optional<GeneratedThumbnail> thumbnailFromPrefix(const QByteArray& prefix, PhotoFormat format,
                                                      int size, qint64 fileSize);

// From a JPEG's first bytes and the preview it keeps further in (see multiPicturePreview), read
// on its own: that preview scaled to `size`, with the metadata the beginning states. None when
// it does not reach `size` or is not a picture of the photo's shape.
std::optional<GeneratedThumbnail> thumbnailFromSeparatePreview(const QByteArray& head,
                                                               const QByteArray& preview,
                                                               PhotoFormat format, int size);

// From the whole file, none for one above `largestPhotoFileBytes`. Size 0 asks for the whole
// image: its long side, at least 4096.
std::optional<GeneratedThumbnail> thumbnailFromFile(const QString& path, PhotoFormat format,
                                                    int size);
// The same from the whole file's bytes already at hand.
std::optional<GeneratedThumbnail> thumbnailFromBytes(const QByteArray& bytes, PhotoFormat format,
                                                     int size);

// The long side to produce for a request: the request itself, or for 0 the photo's long side,
// raised to 4096.
int effectiveThumbnailSize(int requestedSize, const PhotoMetadata& metadata);

// JPEG at quality 82; none when encoding fails.
std::optional<QByteArray> jpegData(const QImage& image);
