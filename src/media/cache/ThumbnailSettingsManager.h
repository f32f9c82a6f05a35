// The user's two thumbnail preferences: whether photo thumbnails load at all, and how much
// disk their cache may use. Read once at creation; every assignment is stored at once.
#pragma once

#include "media/cache/ThumbnailCacheLimit.h"

#include <QObject>

class ThumbnailSettingsManager : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
    Q_PROPERTY(ThumbnailCacheLimitType::ThumbnailCacheLimit cacheLimit READ cacheLimit WRITE
                   setCacheLimit NOTIFY cacheLimitChanged)

public:
    // A manager over the standard preferences store; the application uses the shared one.
    explicit ThumbnailSettingsManager(QObject* parent = nullptr);

    static ThumbnailSettingsManager& shared();

    bool isEnabled() const { return isEnabled_; }
    void setEnabled(bool enabled);

    ThumbnailCacheLimit cacheLimit() const { return cacheLimit_; }
    void setCacheLimit(ThumbnailCacheLimit limit);

signals:
    void isEnabledChanged();
    void cacheLimitChanged();

private:
    bool isEnabled_;
    ThumbnailCacheLimit cacheLimit_;
};
