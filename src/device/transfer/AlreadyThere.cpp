/*
 * Either time being absent always makes the file count as not there, so it is copied again.
 */
#include "device/transfer/AlreadyThere.h"

#include <cmath>

namespace {

constexpr double fatTimeStep = 2;

} // namespace

bool isAlreadyThere(qint64 sourceSize, std::optional<double> sourceTime, qint64 presentSize,
                    std::optional<double> presentTime) {
    return sourceSize == presentSize && sourceTime && presentTime &&
           std::abs(*sourceTime - *presentTime) <= fatTimeStep;
}
