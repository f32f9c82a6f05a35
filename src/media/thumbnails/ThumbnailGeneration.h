// Making a thumbnail and reading the metadata from a photo's bytes: blocking work for a worker
// thread.
#pragma once

#include "media/FilePieces.h"
#include "media/PhotoFormat.h"
#include "media/metadata/PhotoMetadata.h"
#include "media/thumbnails/PreviewPlace.h"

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
// usable on its own: a DNG's previews often lie within its first 4 MiB, a JPEG's Exif block (at
// most 64 KiB) at its start, and a HEIF file's index, which tells where its thumbnail lies, near
// its start. Zero for the rest.
qint64 previewPrefixBytes(PhotoFormat format);

// How many bytes the quick path wants once it has seen `prefix`: more than the prefix holds
// when a JPEG's Exif block or frame header (which gives the pixel size) ends beyond it, up to
// 256 KiB, or when a HEIF file's index does, up to heifIndexBytesLimit; otherwise the prefix's
// own size.
qint64 previewPrefixBytesNeeded(PhotoFormat format, const QByteArray& prefix);

// How far a HEIF file's head is read at most for its index.
inline constexpr qint64 heifIndexBytesLimit = 4 * 1024 * 1024;

// The largest file that is read whole to make a thumbnail: raw photos of 200 megapixels stay
// well below it.
inline constexpr qint64 largestPhotoFileBytes = qint64(1) << 30;

// From a file's first bytes: the embedded preview whose long side reaches `size` (for a DNG
// also a smaller one, as raw previews go, when no larger one lies further in), with the metadata
// the beginning states; for a HEIF file, when its index and the thumbnail and Exif items it
// needs lie within `prefix`. None sends the caller further into the file. `fileSize` lets a
// HEIF index be read against the whole file without holding it.
std::optional<GeneratedThumbnail> thumbnailFromPrefix(const QByteArray& prefix, PhotoFormat format,
                                                      int size, qint64 fileSize);

// Where a preview for a long side of `size` lies in a file of which `pieces` are held: a JPEG's
// multi-picture preview, a DNG's JPEG preview (or first a directory that leads to it), a HEIF
// file's thumbnail item with the Exif item. None when the file keeps none that serves.
std::optional<PreviewPlace> previewPlace(const FilePieces& pieces, PhotoFormat format, int size);

// From the pieces that hold the preview previewPlace named: that preview scaled to `size`, with
// the metadata the pieces state. None when it does not reach `size` (a DNG's smaller preview
// still serves), is not a picture of the photo's shape or cannot be decoded.
std::optional<GeneratedThumbnail> thumbnailFromPieces(const FilePieces& pieces, PhotoFormat format,
                                                      int size);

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
