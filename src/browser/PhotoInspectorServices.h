// What the browser asks of the photo services for its rows, inspector and preview window:
// thumbnails, a photo's preview image with its properties, and the place a position names.
// The application hands in the real thumbnail service, cache settings and place resolver.
#pragma once

#include "async/Task.h"
#include "device/model/AndroidDevice.h"
#include "device/model/DeviceFile.h"

#include <QImage>
#include <QObject>
#include <QVariant>

#include <functional>
#include <optional>

// Where a photo was taken, as its GPS properties say.
struct PhotoPosition {
    double latitude = 0;
    double longitude = 0;
    std::optional<double> altitude;
    std::optional<double> direction;

    bool operator==(const PhotoPosition&) const = default;
};

// A photo as the inspector and the preview window show it.
struct InspectorPhoto {
    QImage preview;
    std::optional<PhotoPosition> location;
    // The photo's properties for the inspector, as the photo services describe them; the
    // browser passes them on without reading them.
    QVariant metadata;

    bool operator==(const InspectorPhoto&) const = default;
};

class ThumbnailProvider {
public:
    virtual ~ThumbnailProvider() = default;

    // The user's setting for photo thumbnails.
    virtual bool isEnabled() const = 0;
    // Calls `changed` after each change of the setting, for as long as `receiver` lives.
    virtual void watchEnabled(QObject* receiver, std::function<void()> changed) = 0;
    // Absent when no thumbnail could be made.
    virtual Task<std::optional<QImage>> thumbnail(DeviceFile file, AndroidDevice device,
                                                  int maxPixelSize) = 0;
};

class PhotoDetailsReader {
public:
    virtual ~PhotoDetailsReader() = default;

    // A preview no larger than maxPixelSize (0: full size) with the photo's properties; a
    // cached image of fallbackMaxPixelSize may stand in unless exactSizeOnly. Absent when the
    // photo cannot be read.
    virtual Task<std::optional<InspectorPhoto>> photoDetails(DeviceFile file, AndroidDevice device,
                                                             int maxPixelSize,
                                                             int fallbackMaxPixelSize,
                                                             bool exactSizeOnly) = 0;
};

class PhotoPlaceResolving {
public:
    virtual ~PhotoPlaceResolving() = default;

    // A short place name such as a city; absent when none is known. Never fails.
    virtual Task<std::optional<QString>> resolve(PhotoPosition position) = 0;
};
