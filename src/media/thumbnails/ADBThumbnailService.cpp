#include "media/thumbnails/ADBThumbnailService.h"

#include "async/CancellationToken.h"
#include "async/CancelledError.h"
#include "async/OffMainThread.h"
#include "media/cache/PrivateFolder.h"
#include "media/cache/ThumbnailCache.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "media/thumbnails/ThumbnailKeys.h"

#include <QDir>
#include <QUrl>

namespace {

std::optional<PhotoFormat> formatOf(const DeviceFile& file) {
    return file.isDirectory ? std::nullopt : photoFormatOfName(file.name);
}

} // namespace

ADBThumbnailService::ADBThumbnailService(DeviceRepository& repository, ThumbnailCache& cache,
                                         ThumbnailSettingsManager& settings,
                                         const QString& copiesRoot)
    : repository_(repository), cache_(cache), settings_(settings),
      copies_(std::make_shared<PhotoCopyFolder>(copiesRoot)) {}

Task<std::optional<QImage>> ADBThumbnailService::thumbnail(DeviceFile file, AndroidDevice device,
                                                           int maxPixelSize) {
    const std::optional<PhotoFormat> format = formatOf(file);
    if (!format) {
        co_return std::nullopt;
    }
    const QString imageKey = thumbnailKey(file, device, maxPixelSize);
    if (std::optional<QImage> cached = co_await cache_.image(imageKey)) {
        co_return cached;
    }
    const std::optional<GeneratedThumbnail> generated =
        co_await load(file, device, *format, maxPixelSize);
    if (!generated) {
        co_return std::nullopt;
    }
    co_await store(*generated, imageKey, metadataKey(file, device));
    co_return generated->image;
}

Task<std::optional<PhotoDetails>>
ADBThumbnailService::photoDetails(DeviceFile file, AndroidDevice device, int maxPixelSize,
                                  int fallbackMaxPixelSize, bool exactSizeOnly) {
    const std::optional<PhotoFormat> format = formatOf(file);
    if (!format) {
        co_return std::nullopt;
    }
    const QString detailsKey = metadataKey(file, device);
    const QString imageKey = thumbnailKey(file, device, maxPixelSize);

    std::optional<QImage> preview = co_await cache_.image(imageKey);
    if (!preview && !exactSizeOnly) {
        preview = co_await cache_.image(thumbnailKey(file, device, fallbackMaxPixelSize));
    }
    std::optional<PhotoMetadata> metadata;
    if (const auto known = metadataCache_.constFind(detailsKey); known != metadataCache_.cend()) {
        metadata = *known;
    } else {
        metadata = co_await cache_.metadata(detailsKey);
    }
    if (preview && metadata) {
        metadataCache_.insert(detailsKey, *metadata);
        co_return PhotoDetails{*preview, *metadata};
    }

    const std::optional<GeneratedThumbnail> generated =
        co_await load(file, device, *format, maxPixelSize);
    if (!generated) {
        co_return std::nullopt;
    }
    co_await store(*generated, imageKey, detailsKey);
    co_return PhotoDetails{generated->image, generated->metadata};
}

// Takes a slot, generates, gives the slot back. A result that arrives after cancellation is
// dropped, so it never reaches the cache.
Task<std::optional<GeneratedThumbnail>>
ADBThumbnailService::load(DeviceFile file, AndroidDevice device, PhotoFormat format, int size) {
    if (isCurrentTaskCancelled() || !co_await limiter_.acquire()) {
        co_return std::nullopt;
    }
    if (isCurrentTaskCancelled()) {
        limiter_.release();
        co_return std::nullopt;
    }
    std::optional<GeneratedThumbnail> generated;
    try {
        generated = co_await generate(file, device, format, size);
    } catch (...) {
        // Every failure, cancellation included, means no thumbnail; none is shown as an error.
    }
    limiter_.release();
    if (isCurrentTaskCancelled()) {
        co_return std::nullopt;
    }
    co_return generated;
}

Task<std::optional<GeneratedThumbnail>>
ADBThumbnailService::generate(DeviceFile file, AndroidDevice device, PhotoFormat format, int size) {
    if (size >= 1 && previewPrefixBytes(format) > 0) {
        if (auto quick = co_await generateFromPrefix(file, device, format, size)) {
            co_return quick;
        }
        checkCancelled();
    }
    co_return co_await generateFromCopy(file, device, format, size);
}

// The file's structure is read on a worker thread too: a crafted file must not stall the
// window.
Task<std::optional<GeneratedThumbnail>>
ADBThumbnailService::generateFromPrefix(DeviceFile file, AndroidDevice device, PhotoFormat format,
                                        int size) {
    QByteArray prefix;
    try {
        prefix = co_await repository_.readFilePrefix(file, previewPrefixBytes(format), device);
        if (prefix.size() == previewPrefixBytes(format)) {
            auto measure = [prefix, format] { return previewPrefixBytesNeeded(format, prefix); };
            const qint64 needed = co_await OffMainThread<qint64>(measure);
            if (needed > prefix.size()) {
                prefix = co_await repository_.readFilePrefix(file, needed, device);
            }
        }
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
    auto make = [prefix, format, size, fileSize = file.size.value_or(0)] {
        return thumbnailFromPrefix(prefix, format, size, fileSize);
    };
    co_return co_await OffMainThread<std::optional<GeneratedThumbnail>>(make);
}

// Copies the whole file into a private folder of its own, decodes it there and always removes
// the folder again.
Task<std::optional<GeneratedThumbnail>> ADBThumbnailService::generateFromCopy(DeviceFile file,
                                                                              AndroidDevice device,
                                                                              PhotoFormat format,
                                                                              int size) {
    if (file.size.value_or(0) > largestPhotoFileBytes) {
        co_return std::nullopt;
    }
    auto create = [copies = copies_] { return copies->newFolder(); };
    const std::optional<QString> folder = co_await OffMainThread<std::optional<QString>>(create);
    if (!folder) {
        co_return std::nullopt;
    }
    std::optional<GeneratedThumbnail> generated;
    std::exception_ptr failure;
    try {
        const TransferProgressHandler ignoreProgress = [](const TransferProgress&) {};
        co_await repository_.download(file,
                                      DownloadDestination::directory(QUrl::fromLocalFile(*folder)),
                                      file.name, device, file.size, ignoreProgress);
        auto make = [path = QDir(*folder).filePath(file.name), format, size] {
            return thumbnailFromFile(path, format, size);
        };
        generated = co_await OffMainThread<std::optional<GeneratedThumbnail>>(make);
    } catch (...) {
        failure = std::current_exception();
    }
    auto remove = [path = *folder] { return removeFolderTree(path); };
    co_await OffMainThread<bool>(remove);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return generated;
}

Task<void> ADBThumbnailService::store(const GeneratedThumbnail& generated, QString imageKey,
                                      QString metadataKey) {
    const qint64 limit = byteLimit(settings_.cacheLimit());
    metadataCache_.insert(metadataKey, generated.metadata);
    co_await cache_.storeThumbnail(generated.image, generated.data, imageKey, limit);
    co_await cache_.storeMetadata(generated.metadata, metadataKey, limit);
}
