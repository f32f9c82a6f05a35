/*
 * Adapts the application's thumbnail service, cache, settings and shared place resolver to the
 * browser's photo interfaces. Thumbnails and the enabled setting pass straight through. Photo
 * details are rebuilt for the inspector, with the metadata turned into a QVariant through its JSON
 * form and the location turned into a PhotoPosition. Place resolution converts a PhotoPosition
 * back into location metadata and returns only the place's display name.
 */
#include "app/PhotoServices.h"

#include "media/cache/ThumbnailCache.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "media/places/PhotoLocationResolver.h"

#include <QJsonDocument>

namespace {

// The inspector reads the properties by their field names, as the cache stores them.
QVariant metadataValue(const PhotoMetadata& metadata) {
    // If the metadata cannot be encoded, the inspector gets an invalid QVariant instead of an
    // error.
    const std::optional<QByteArray> json = encodePhotoMetadata(metadata);
    return json ? QJsonDocument::fromJson(*json).toVariant() : QVariant();
}

} // namespace

// thumbnails_ is built with settings_, which is declared above it and so is already bound when
// thumbnails_ is built.
PhotoServices::PhotoServices(DeviceRepository& repository)
    : settings_(ThumbnailSettingsManager::shared()), places_(PhotoLocationResolver::shared()),
      thumbnails_(repository, ThumbnailCache::shared(), settings_) {}

bool PhotoServices::isEnabled() const {
    return settings_.isEnabled();
}

// Qt drops this connection when `receiver` is destroyed, so `changed` never runs for a receiver
// that is gone.
void PhotoServices::watchEnabled(QObject* receiver, std::function<void()> changed) {
    QObject::connect(&settings_, &ThumbnailSettingsManager::isEnabledChanged, receiver,
                     std::move(changed));
}

Task<std::optional<QImage>> PhotoServices::thumbnail(DeviceFile file, AndroidDevice device,
                                                     int maxPixelSize) {
    co_return co_await thumbnails_.thumbnail(file, device, maxPixelSize);
}

Task<std::optional<InspectorPhoto>>
PhotoServices::photoDetails(DeviceFile file, AndroidDevice device, int maxPixelSize,
                            int fallbackMaxPixelSize, bool exactSizeOnly) {
    const std::optional<PhotoDetails> details = co_await thumbnails_.photoDetails(
        file, device, maxPixelSize, fallbackMaxPixelSize, exactSizeOnly);
    if (!details) {
        co_return std::nullopt;
    }
    // The location starts empty and is filled only when the metadata carries coordinates.
    InspectorPhoto photo{details->preview, std::nullopt, metadataValue(details->metadata)};
    if (const auto& location = details->metadata.location) {
        photo.location = PhotoPosition{location->latitude, location->longitude, location->altitude,
                                       location->direction};
    }
    co_return photo;
}

Task<std::optional<QString>> PhotoServices::resolve(PhotoPosition position) {
    // The same field-by-field mapping as in photoDetails, the other way round.
    const PhotoLocationMetadata location{position.latitude, position.longitude, position.altitude,
                                         position.direction};
    const std::optional<ResolvedPhotoPlace> place = co_await places_.resolve(location);
    if (!place) {
        co_return std::nullopt;
    }
    co_return place->displayName;
}
