// Small images of photos on the device for the file list, a preview with metadata for the
// inspector, and the full image for the preview window. Copies only what it needs (the
// beginning of a file, and a preview further in, when they carry one large enough; else the
// rest of the file, each byte read once), decodes on a worker thread, and keeps the results in
// the thumbnail cache under keys that change with the file. At most two loads touch the device at
// once. Main thread.
#pragma once

#include "device/repository/DeviceRepository.h"
#include "media/FilePieces.h"
#include "media/PhotoFormat.h"
#include "media/metadata/PhotoMetadata.h"
#include "media/thumbnails/PhotoCopyFolder.h"
#include "media/thumbnails/ThumbnailGeneration.h"
#include "media/thumbnails/ThumbnailLoadLimiter.h"

#include <QHash>
#include <QImage>

#include <memory>
#include <optional>

class ThumbnailCache;
class ThumbnailSettingsManager;

struct PhotoDetails {
    QImage preview;
    PhotoMetadata metadata;
};

class ADBThumbnailService {
public:
    // Whole photos are copied into a private folder of this run under `copiesRoot`.
    ADBThumbnailService(DeviceRepository& repository, ThumbnailCache& cache,
                        ThumbnailSettingsManager& settings,
                        const QString& copiesRoot = PhotoCopyFolder::defaultRoot());

    // None for folders, files that are not photos, failures and cancellation; never throws.
    Task<std::optional<QImage>> thumbnail(DeviceFile file, AndroidDevice device, int maxPixelSize);

    // A cached preview of `fallbackMaxPixelSize` will do while the exact one is not cached,
    // unless `exactSizeOnly`; the device is asked only when preview or metadata are missing.
    Task<std::optional<PhotoDetails>> photoDetails(DeviceFile file, AndroidDevice device,
                                                   int maxPixelSize, int fallbackMaxPixelSize,
                                                   bool exactSizeOnly);

private:
    Task<std::optional<QImage>> cachedOrNewThumbnail(DeviceFile file, AndroidDevice device,
                                                     int maxPixelSize);
    Task<std::optional<PhotoDetails>> cachedOrNewDetails(DeviceFile file, AndroidDevice device,
                                                         int maxPixelSize, int fallbackMaxPixelSize,
                                                         bool exactSizeOnly);
    Task<std::optional<GeneratedThumbnail>> load(DeviceFile file, AndroidDevice device,
                                                 PhotoFormat format, int size);
    Task<std::optional<GeneratedThumbnail>> generate(DeviceFile file, AndroidDevice device,
                                                     PhotoFormat format, int size);
    // The file's first bytes, and whether they are all of it.
    struct Head {
        QByteArray bytes;
        bool isWholeFile = false;
    };
    Task<std::optional<Head>> readHead(DeviceFile file, AndroidDevice device, PhotoFormat format);
    // Reads into `pieces` what it needs.
    // Reads what `pieces` lacks of the stretches; false when the file ended short.
    Task<bool> readMissing(DeviceFile file, AndroidDevice device, FilePieces& pieces,
                           QList<FileStretch> stretches);
    Task<std::optional<GeneratedThumbnail>> readSeparatePreview(DeviceFile file,
                                                                AndroidDevice device,
                                                                FilePieces& pieces,
                                                                PhotoFormat format, int size);
    Task<std::optional<GeneratedThumbnail>> generateFromRest(DeviceFile file, AndroidDevice device,
                                                             PhotoFormat format, int size,
                                                             FilePieces pieces);
    Task<std::optional<GeneratedThumbnail>> generateFromCopy(DeviceFile file, AndroidDevice device,
                                                             PhotoFormat format, int size);
    // Awaited through fresh(): a cancelled caller never leaves an image without its metadata.
    Task<void> store(const GeneratedThumbnail& generated, QString imageKey, QString metadataKey);

    DeviceRepository& repository_;
    ThumbnailCache& cache_;
    ThumbnailSettingsManager& settings_;
    ThumbnailLoadLimiter limiter_;
    // Shared with the disk work, which may end after a cancelled load has moved on.
    std::shared_ptr<PhotoCopyFolder> copies_;
    // Metadata read in this run; never trimmed, kept through a clearing of the cache.
    QHash<QString, PhotoMetadata> metadataCache_;
};
