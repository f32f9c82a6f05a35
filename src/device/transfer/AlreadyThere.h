// When a folder transfer leaves a file at its destination as it is: a repeated copy must never
// keep an older version of the same size.
#pragma once

#include <QtGlobal>

#include <optional>

// True when the file at the destination has the source's size and, within the 2 s steps in
// which FAT-formatted cards keep times, its modification time (seconds since 1970).
bool isAlreadyThere(qint64 sourceSize, std::optional<double> sourceTime, qint64 presentSize,
                    std::optional<double> presentTime);
