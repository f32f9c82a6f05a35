// Where a HEIF file keeps what a thumbnail needs: its index (the meta box) near the start, and
// the data of its thumbnail and Exif items, which encoders often write after the large main
// image.
#pragma once

#include "media/FilePieces.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <optional>

// Where the index ends, when its box starts within `prefix`; none without one.
std::optional<qint64> heifIndexEnd(const QByteArray& prefix);

// The stretches of the file that hold the data of `items` and of the items they are made from
// (a grid's tiles). None when the index does not lie whole within `prefix` or is damaged, or
// when any of that data lies elsewhere than in the file itself, past `fileSize`, over the
// index, or adds up to more than largestHeifItemData. Data kept within the index adds no
// stretch.
std::optional<QList<FileStretch>> heifItemData(const QByteArray& prefix, qint64 fileSize,
                                               const QList<quint32>& items);

// A thumbnail and an Exif block take far less.
inline constexpr qint64 largestHeifItemData = 8 * 1024 * 1024;
