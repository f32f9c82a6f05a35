// Where a HEIF file keeps what a thumbnail needs: its index (the meta box) and the data of
// its thumbnail and Exif items, which encoders often write after the large main image.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

// How many bytes from the start hold the index and the thumbnail and Exif item data; none when
// the index itself does not lie within `prefix`.
std::optional<qint64> heifPreviewBytes(const QByteArray& prefix);
