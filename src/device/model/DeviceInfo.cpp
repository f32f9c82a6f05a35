/*
 * Computes free storage as a whole percent, e.g. 30'000'000'000 free of 128'000'000'000 gives
 * 23.4375, which rounds to 23.
 */
#include "device/model/DeviceInfo.h"

#include <cmath>

std::optional<int> DeviceInfo::freeStoragePercent() const {
    if (!freeStorage || !totalStorage || *totalStorage < 1) {
        return std::nullopt;
    }
    const double percent =
        static_cast<double>(*freeStorage) / static_cast<double>(*totalStorage) * 100.0;
    return static_cast<int>(std::round(percent));
}
