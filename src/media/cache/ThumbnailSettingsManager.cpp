/*
 * Persists the two thumbnail settings under fixed preference keys. They are read in the
 * constructor and written straight through on each assignment, and a change signal is emitted only
 * when the value actually differs.
 */
#include "media/cache/ThumbnailSettingsManager.h"

#include "platform/Preferences.h"

namespace {
const QString enabledKey = QStringLiteral("thumbnailPreloadingEnabled");
// Holds the enum's raw megabyte number, not the byte budget.
const QString limitKey = QStringLiteral("thumbnailCacheLimitMB");
} // namespace

// Only a stored Boolean turns thumbnails on; a limit that is not one of the four reads medium.
ThumbnailSettingsManager::ThumbnailSettingsManager(QObject* parent)
    : QObject(parent), isEnabled_(Preferences::standard().boolean(enabledKey).value_or(false)),
      cacheLimit_(thumbnailCacheLimit(Preferences::standard().integer(limitKey).value_or(0))
                      .value_or(ThumbnailCacheLimit::medium)) {}

ThumbnailSettingsManager& ThumbnailSettingsManager::shared() {
    // Function-local static, built on first call and shared after that.
    static ThumbnailSettingsManager instance;
    return instance;
}

void ThumbnailSettingsManager::setEnabled(bool enabled) {
    const bool changed = enabled != isEnabled_;
    isEnabled_ = enabled;
    // Written even when unchanged. Only the signal depends on a change.
    Preferences::standard().setBoolean(enabledKey, enabled);
    if (changed) {
        emit isEnabledChanged();
    }
}

void ThumbnailSettingsManager::setCacheLimit(ThumbnailCacheLimit limit) {
    const bool changed = limit != cacheLimit_;
    cacheLimit_ = limit;
    Preferences::standard().setInteger(limitKey, rawValue(limit));
    if (changed) {
        emit cacheLimitChanged();
    }
}
