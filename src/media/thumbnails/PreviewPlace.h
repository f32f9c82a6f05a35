// Where a preview kept further in a file lies, as far as the bytes read so far tell.
#pragma once

#include "media/FilePieces.h"

#include <QList>

struct PreviewPlace {
    // What to read next.
    QList<FileStretch> stretches;
    // True when they hold more of the file's index, which must be read before the preview is
    // found; false when they hold the preview (and what it needs besides, such as Exif).
    bool isIndex = false;

    bool operator==(const PreviewPlace&) const = default;
};
