// The browser's photo interfaces over the application's thumbnail service, its cache and
// settings, and the shared place resolver.
#pragma once

#include "browser/PhotoInspectorServices.h"
#include "media/thumbnails/ADBThumbnailService.h"

// Forward declarations are enough, because both are held only by reference.
class PhotoLocationResolver;
class ThumbnailSettingsManager;

// One object serves all three interfaces, so a single instance can be passed wherever each of them
// is expected.
class PhotoServices : public ThumbnailProvider,
                      public PhotoDetailsReader,
                      public PhotoPlaceResolving {
public:
    explicit PhotoServices(DeviceRepository& repository);

    bool isEnabled() const override;
    void watchEnabled(QObject* receiver, std::function<void()> changed) override;
    Task<std::optional<QImage>> thumbnail(DeviceFile file, AndroidDevice device,
                                          int maxPixelSize) override;
    Task<std::optional<InspectorPhoto>> photoDetails(DeviceFile file, AndroidDevice device,
                                                     int maxPixelSize, int fallbackMaxPixelSize,
                                                     bool exactSizeOnly) override;
    Task<std::optional<QString>> resolve(PhotoPosition position) override;

private:
    // The field order matters: thumbnails_ is built from settings_, so settings_ must stay
    // declared above it.
    ThumbnailSettingsManager& settings_;
    PhotoLocationResolver& places_;
    // Owned by value and built on the repository passed to the constructor, so the repository must
    // outlive this object.
    ADBThumbnailService thumbnails_;
};
