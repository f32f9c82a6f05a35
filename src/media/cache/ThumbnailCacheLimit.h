// How much disk the thumbnail cache may use. Stored by its raw value in megabytes; trimmed at a
// decimal byte count (large: 1,000,000,000 bytes, not 1024 × 1,048,576).
#pragma once

#include <QObject>
#include <QtGlobal>

#include <optional>

namespace ThumbnailCacheLimitType {
Q_NAMESPACE
enum class ThumbnailCacheLimit { small = 256, medium = 512, large = 1024, extraLarge = 2048 };
Q_ENUM_NS(ThumbnailCacheLimit)
} // namespace ThumbnailCacheLimitType

using ThumbnailCacheLimitType::ThumbnailCacheLimit;

qint64 byteLimit(ThumbnailCacheLimit limit);
int rawValue(ThumbnailCacheLimit limit);
// The case whose raw value is exactly `rawValue`.
std::optional<ThumbnailCacheLimit> thumbnailCacheLimit(qint64 rawValue);
