// Where a DNG keeps its JPEG previews: images of reduced resolution (NewSubfileType 1) in the
// directories reached from the first one, along its chain and through SubIFDs. Raw writers
// often put those directories and their data after the raw data, far from the file's start.
#pragma once

#include "media/thumbnails/PreviewPlace.h"

#include <optional>

// What to read next for a preview of long side `size`, from the `pieces` held: a directory not
// held yet (an index place), or the JPEG preview itself: the smallest reaching `size`, else the
// largest, as raw previews go. A preview is taken only when it has one stretch of data lying
// within the file, clear of the directories and of the other previews, no larger than
// largestDngPreview. None when the header is not a TIFF's or no directory lists such a preview.
std::optional<PreviewPlace> dngPreview(const FilePieces& pieces, int size);

// More than a full-size preview of a 100-megapixel camera takes.
inline constexpr qint64 largestDngPreview = 32 * 1024 * 1024;

// How much is read at once where a directory lies beyond the bytes held: its table of entries
// and the values it keeps after it.
inline constexpr qint64 dngDirectoryWindow = 4096;
