// Where a JPEG keeps the larger preview that many cameras add besides the small Exif thumbnail:
// a second JPEG after the photo's own, listed in the multi-picture index (an APP2 segment
// "MPF") near the file's start.
#pragma once

#include "media/FilePieces.h"

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// Where the preview to read for a long side of `size` lies: of a multi-picture JPEG's large
// thumbnails (classed by the index as about 640 or 1920 pixels wide), the one of the smallest
// class that reaches `size`, and of those the fewest bytes. Only an entry lying whole within the
// file's `fileSize` bytes, past the index and clear of every other picture the index lists, and no
// larger than `largestMultiPicturePreview`, is given; none when the index is missing from `head`,
// damaged, or lists no such entry. Other pictures (gain maps, depth maps, stereo views) are never
// taken.
std::optional<FileStretch> multiPicturePreview(const QByteArray& head, qint64 fileSize, int size);

inline constexpr qint64 largestMultiPicturePreview = 8 * 1024 * 1024;
