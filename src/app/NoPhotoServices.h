// Thumbnails switched off, no photo details and no place names: stands in until the photo
// services are wired to the browser.
#pragma once

#include "browser/PhotoInspectorServices.h"

class NoPhotoServices : public ThumbnailProvider,
                        public PhotoDetailsReader,
                        public PhotoPlaceResolving {
public:
    bool isEnabled() const override { return false; }
    Task<std::optional<QImage>> thumbnail(DeviceFile, AndroidDevice, int) override {
        co_return std::nullopt;
    }
    Task<std::optional<InspectorPhoto>> photoDetails(DeviceFile, AndroidDevice, int, int,
                                                     bool) override {
        co_return std::nullopt;
    }
    Task<std::optional<QString>> resolve(PhotoPosition) override { co_return std::nullopt; }
};
