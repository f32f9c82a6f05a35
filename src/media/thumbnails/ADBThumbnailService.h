// Small images of photos on the device for the file list, a preview with metadata for the
// inspector, and the full image for the preview window. Copies only what it needs (the
// beginning of a file when it carries a large enough preview, else the whole file), decodes on
// a worker thread, and keeps the results in the thumbnail cache under keys that change with
// the file. At most two loads touch the device at once. Main thread.
#pragma once

#include "device/repository/DeviceRepository.h"
#include "media/PhotoFormat.h"
#include "media/metadata/PhotoMetadata.h"
#include "media/thumbnails/ThumbnailGeneration.h"
#include "media/thumbnails/ThumbnailLoadLimiter.h"

#include <QHash>
#include <QImage>

#include <optional>

class ThumbnailCache;
class ThumbnailSettingsManager;

struct PhotoDetails {
    QImage preview;
    PhotoMetadata metadata;
};

class ADBThumbnailService {
public:
    ADBThumbnailService(DeviceRepository& repository, ThumbnailCache& cache,
                        ThumbnailSettingsManager& settings);

    // None for folders, files that are not photos, failures and cancellation; never throws.
    Task<std::optional<QImage>> thumbnail(DeviceFile file, AndroidDevice device, int maxPixelSize);

    // A cached preview of `fallbackMaxPixelSize` will do while the exact one is not cached,
    // unless `exactSizeOnly`; the device is asked only when preview or metadata are missing.
    Task<std::optional<PhotoDetails>> photoDetails(DeviceFile file, AndroidDevice device,
                                                   int maxPixelSize, int fallbackMaxPixelSize,
                                                   bool exactSizeOnly);

    // The folder under the temporary directory where whole files are copied for decoding.
    static QString workingFolder();

private:
    Task<std::optional<GeneratedThumbnail>> load(DeviceFile file, AndroidDevice device,
                                                 PhotoFormat format, int size);
    Task<std::optional<GeneratedThumbnail>> generate(DeviceFile file, AndroidDevice device,
                                                     PhotoFormat format, int size);
    Task<std::optional<GeneratedThumbnail>>
    generateFromPrefix(DeviceFile file, AndroidDevice device, PhotoFormat format, int size);
    Task<std::optional<GeneratedThumbnail>> generateFromCopy(DeviceFile file, AndroidDevice device,
                                                             PhotoFormat format, int size);
    Task<void> store(const GeneratedThumbnail& generated, QString imageKey, QString metadataKey);

    DeviceRepository& repository_;
    ThumbnailCache& cache_;
    ThumbnailSettingsManager& settings_;
    ThumbnailLoadLimiter limiter_;
    // Metadata read in this run; never trimmed, kept through a clearing of the cache.
    QHash<QString, PhotoMetadata> metadataCache_;
};
