/*
 * Maps each cache-limit case to its decimal byte budget and converts between the enum and the
 * integer the preferences store.
 */
#include "media/cache/ThumbnailCacheLimit.h"

qint64 byteLimit(ThumbnailCacheLimit limit) {
    switch (limit) {
    case ThumbnailCacheLimit::small:
        return 256'000'000;
    case ThumbnailCacheLimit::medium:
        return 512'000'000;
    case ThumbnailCacheLimit::large:
        return 1'000'000'000;
    case ThumbnailCacheLimit::extraLarge:
        return 2'000'000'000;
    }
    // Reached only when `limit` holds a number outside the four cases, which an enum class can
    // carry; it gets medium's budget.
    return 512'000'000;
}

int rawValue(ThumbnailCacheLimit limit) {
    return static_cast<int>(limit);
}

std::optional<ThumbnailCacheLimit> thumbnailCacheLimit(qint64 rawValue) {
    for (const ThumbnailCacheLimit limit :
         {ThumbnailCacheLimit::small, ThumbnailCacheLimit::medium, ThumbnailCacheLimit::large,
          ThumbnailCacheLimit::extraLarge}) {
        // Compares as qint64, so any other stored number, such as 300 or 0, gives nullopt.
        if (static_cast<qint64>(limit) == rawValue) {
            return limit;
        }
    }
    return std::nullopt;
}
