// Photo services whose answers the test sets and can hold back: thumbnails, photo details
// by path and place names by position.
#pragma once

#include "Gates.h"
#include "browser/PhotoInspectorServices.h"

#include <QHash>
#include <QPointer>
#include <QStringList>

// Stands in for the three photo services at once. Each call is recorded in `calls` before it waits
// at its gate, so a test can see a held call before opening the gate.
class ScriptedPhotoServices : public ThumbnailProvider,
                              public PhotoDetailsReader,
                              public PhotoPlaceResolving {
public:
    // Read by isEnabled; assigning it directly tells no watcher, while setThumbnailsEnabled does.
    bool thumbnailsEnabled = true;
    // Photos by device path. A path that is absent makes both thumbnail and photoDetails answer
    // nullopt.
    QHash<QString, InspectorPhoto> photos;
    // The answer for every position that resolve is asked about.
    std::optional<QString> placeName;
    // "thumbnail PATH SIZE", "details PATH SIZE FALLBACK EXACT", "place LAT,LON".
    QStringList calls;
    Gates gates;

    bool isEnabled() const override { return thumbnailsEnabled; }

    void watchEnabled(QObject* receiver, std::function<void()> changed) override {
        // The receiver is held as a QPointer, so a watcher whose receiver has been destroyed is
        // skipped when the setting changes, not called.
        watchers_.append({receiver, std::move(changed)});
    }
    // Changes the setting as the settings sheet would, telling whoever watches it.
    void setThumbnailsEnabled(bool enabled) {
        thumbnailsEnabled = enabled;
        // Calls each watcher whose receiver still lives, in the order the watchers were added;
        // std::as_const keeps the shared list from detaching.
        for (const auto& [receiver, changed] : std::as_const(watchers_)) {
            if (receiver) {
                changed();
            }
        }
    }

    Task<std::optional<QImage>> thumbnail(DeviceFile file, AndroidDevice,
                                          int maxPixelSize) override {
        const QString call = QStringLiteral("thumbnail %1 %2").arg(file.path).arg(maxPixelSize);
        calls.append(call);
        co_await gates.pass(call);
        // The size is only recorded in the call string; the answer is the stored preview whatever
        // size was asked.
        co_return photos.contains(file.path) ? std::optional(photos.value(file.path).preview)
                                             : std::nullopt;
    }

    Task<std::optional<InspectorPhoto>> photoDetails(DeviceFile file, AndroidDevice,
                                                     int maxPixelSize, int fallbackMaxPixelSize,
                                                     bool exactSizeOnly) override {
        const QString call = QStringLiteral("details %1 %2 %3 %4")
                                 .arg(file.path)
                                 .arg(maxPixelSize)
                                 .arg(fallbackMaxPixelSize)
                                 .arg(exactSizeOnly);
        calls.append(call);
        co_await gates.pass(call);
        co_return photos.contains(file.path) ? std::optional(photos.value(file.path))
                                             : std::nullopt;
    }

    Task<std::optional<QString>> resolve(PhotoPosition position) override {
        const QString call =
            QStringLiteral("place %1,%2").arg(position.latitude).arg(position.longitude);
        calls.append(call);
        co_await gates.pass(call);
        co_return placeName;
    }

private:
    QList<std::pair<QPointer<QObject>, std::function<void()>>> watchers_;
};
