// What the thumbnail service read of a photo, stretch by stretch, as the bytes came back.
#pragma once

#include "media/FilePieces.h"

#include <QList>

#include <algorithm>

// True when the stretches lie apart: no byte was read twice.
inline bool eachByteReadOnce(QList<FileStretch> reads) {
    std::sort(reads.begin(), reads.end(),
              [](FileStretch one, FileStretch other) { return one.offset < other.offset; });
    for (qsizetype index = 1; index < reads.size(); ++index) {
        if (reads.at(index).offset < reads.at(index - 1).end()) {
            return false;
        }
    }
    return true;
}
