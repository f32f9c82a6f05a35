/*
 * Serves thumbnails and photo details for device files. A request first checks the thumbnail
 * cache, and for metadata also the in-memory metadataCache_. Only on a miss does it go through
 * load, which holds a limiter_ slot while generate fetches bytes from the repository. generate
 * tries the cheapest source first: the file's head, then a preview further in, then the rest of
 * the file, and finally a full copy in a private folder. store writes results to both caches; the
 * public methods turn cancellation into none, while inner steps let CancelledError pass.
 */
#include "media/thumbnails/ADBThumbnailService.h"

#include "async/CancellationToken.h"
#include "async/CancelledError.h"
#include "async/OffMainThread.h"
#include "async/Spawn.h"
#include "media/cache/PrivateFolder.h"
#include "media/cache/ThumbnailCache.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "media/thumbnails/ThumbnailKeys.h"

#include <QDir>
#include <QUrl>

namespace {

// Directories, and names that map to no photo format, get none, which ends a request before any
// cache lookup.
std::optional<PhotoFormat> formatOf(const DeviceFile& file) {
    return file.isDirectory ? std::nullopt : photoFormatOfName(file.name);
}

// What a crashed run left is swept when the run starts, not only when it first copies.
Task<void> prepareCopies(std::shared_ptr<PhotoCopyFolder> copies) {
    auto prepare = [copies] { return copies->prepare(); };
    co_await OffMainThread<bool>(prepare);
}

} // namespace

ADBThumbnailService::ADBThumbnailService(DeviceRepository& repository, ThumbnailCache& cache,
                                         ThumbnailSettingsManager& settings,
                                         const QString& copiesRoot)
    : repository_(repository), cache_(cache), settings_(settings),
      copies_(std::make_shared<PhotoCopyFolder>(copiesRoot)) {
    // Handed to spawn rather than awaited, so the constructor returns at once; the task holds its
    // own shared pointer to the folder.
    spawn(prepareCopies(copies_));
}

// A cancelled request answers "none" wherever it was waiting; callers never see the cancellation.
Task<std::optional<QImage>> ADBThumbnailService::thumbnail(DeviceFile file, AndroidDevice device,
                                                           int maxPixelSize) {
    try {
        co_return co_await cachedOrNewThumbnail(std::move(file), std::move(device), maxPixelSize);
    } catch (const CancelledError&) {
        co_return std::nullopt;
    }
}

Task<std::optional<PhotoDetails>>
ADBThumbnailService::photoDetails(DeviceFile file, AndroidDevice device, int maxPixelSize,
                                  int fallbackMaxPixelSize, bool exactSizeOnly) {
    try {
        co_return co_await cachedOrNewDetails(std::move(file), std::move(device), maxPixelSize,
                                              fallbackMaxPixelSize, exactSizeOnly);
    } catch (const CancelledError&) {
        co_return std::nullopt;
    }
}

Task<std::optional<QImage>>
ADBThumbnailService::cachedOrNewThumbnail(DeviceFile file, AndroidDevice device, int maxPixelSize) {
    const std::optional<PhotoFormat> format = formatOf(file);
    if (!format) {
        co_return std::nullopt;
    }
    const QString imageKey = thumbnailKey(file, device, maxPixelSize);
    // A hit returns without touching the limiter or the device.
    if (std::optional<QImage> cached = co_await cache_.image(imageKey)) {
        co_return cached;
    }
    const std::optional<GeneratedThumbnail> generated =
        co_await load(file, device, *format, maxPixelSize);
    if (!generated) {
        co_return std::nullopt;
    }
    // Stored under this size's image key and the file's metadata key, so a later photoDetails call
    // for the same file finds both.
    co_await fresh(store(*generated, imageKey, metadataKey(file, device)));
    co_return generated->image;
}

Task<std::optional<PhotoDetails>>
ADBThumbnailService::cachedOrNewDetails(DeviceFile file, AndroidDevice device, int maxPixelSize,
                                        int fallbackMaxPixelSize, bool exactSizeOnly) {
    const std::optional<PhotoFormat> format = formatOf(file);
    if (!format) {
        co_return std::nullopt;
    }
    const QString detailsKey = metadataKey(file, device);
    const QString imageKey = thumbnailKey(file, device, maxPixelSize);

    std::optional<QImage> preview = co_await cache_.image(imageKey);
    // Example: the caller asks for 512 with a fallback of 256. A cached 256 image is used when no
    // 512 one is cached, unless exactSizeOnly forbids it.
    if (!preview && !exactSizeOnly) {
        preview = co_await cache_.image(thumbnailKey(file, device, fallbackMaxPixelSize));
    }
    std::optional<PhotoMetadata> metadata;
    // The in-memory map saves an await on the disk cache when this run has already read the file's
    // metadata.
    if (const auto known = metadataCache_.constFind(detailsKey); known != metadataCache_.cend()) {
        metadata = *known;
    } else {
        metadata = co_await cache_.metadata(detailsKey);
    }
    // A hit on both is also copied into the in-memory map, so a later call skips the disk lookup.
    // A miss on either one regenerates both at maxPixelSize.
    if (preview && metadata) {
        metadataCache_.insert(detailsKey, *metadata);
        co_return PhotoDetails{*preview, *metadata};
    }

    const std::optional<GeneratedThumbnail> generated =
        co_await load(file, device, *format, maxPixelSize);
    if (!generated) {
        co_return std::nullopt;
    }
    co_await fresh(store(*generated, imageKey, detailsKey));
    co_return PhotoDetails{generated->image, generated->metadata};
}

// Takes a slot, generates, gives the slot back. A result that arrives after cancellation is
// dropped, so it never reaches the cache.
Task<std::optional<GeneratedThumbnail>>
ADBThumbnailService::load(DeviceFile file, AndroidDevice device, PhotoFormat format, int size) {
    // When acquire yields false, no slot was granted, so the request ends without a slot to
    // release.
    if (isCurrentTaskCancelled() || !co_await limiter_.acquire()) {
        co_return std::nullopt;
    }
    // Cancelled while waiting for the slot: the slot just taken is handed back, or it would be
    // lost to every later load.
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
    // Reached on every path after generate, because the catch above keeps exceptions from skipping
    // this release.
    limiter_.release();
    if (isCurrentTaskCancelled()) {
        co_return std::nullopt;
    }
    co_return generated;
}

// Each byte is read once: a head that turns out to hold the whole file is decoded as it is, a
// preview further in is read on its own, and when neither serves, the rest of the file is read
// from where the head (and the preview) stopped.
Task<std::optional<GeneratedThumbnail>>
ADBThumbnailService::generate(DeviceFile file, AndroidDevice device, PhotoFormat format, int size) {
    // A size below 1, or a format with no prefix size, skips the partial reads and goes straight
    // to the full copy.
    if (size >= 1 && previewPrefixBytes(format) > 0) {
        if (const std::optional<Head> head = co_await readHead(file, device, format)) {
            // The head is captured by value for the worker; fileSize is 0 when the device reported
            // no size.
            auto quick = [bytes = head->bytes, format, size, fileSize = file.size.value_or(0)] {
                return thumbnailFromPrefix(bytes, format, size, fileSize);
            };
            if (auto generated = co_await OffMainThread<std::optional<GeneratedThumbnail>>(quick)) {
                co_return generated;
            }
            // A head that is the whole file needs no further reads, so its full decode is final,
            // even when it yields none.
            if (head->isWholeFile) {
                auto whole = [bytes = head->bytes, format, size] {
                    return thumbnailFromBytes(bytes, format, size);
                };
                co_return co_await OffMainThread<std::optional<GeneratedThumbnail>>(whole);
            }
            // Without a known size the pieces cannot be laid out against the file, so this path
            // falls through to the copy.
            if (file.size) {
                FilePieces pieces(head->bytes, *file.size);
                if (auto preview =
                        co_await readSeparatePreview(file, device, pieces, format, size)) {
                    co_return preview;
                }
                co_return co_await generateFromRest(file, device, format, size, std::move(pieces));
            }
        }
        // Cancellation is checked once more before the fallback copy, which reads the whole file.
        checkCancelled();
    }
    co_return co_await generateFromCopy(file, device, format, size);
}

Task<bool> ADBThumbnailService::readMissing(DeviceFile file, AndroidDevice device,
                                            FilePieces& pieces, QList<FileStretch> stretches) {
    // Only the gaps that are not yet held are read, so bytes fetched for the head or an earlier
    // lookup are not fetched again. Each gap's bytes are added even when short; a short gap then
    // stops the loop, because the file ended before the stretch did.
    for (const FileStretch& gap : pieces.missing(stretches)) {
        const QByteArray bytes =
            co_await repository_.readFileRange(file, gap.offset, gap.length, device);
        pieces.add(gap.offset, bytes);
        if (bytes.size() != gap.length) {
            co_return false;
        }
    }
    co_return true;
}

// A preview further in, read alone: the stretches that hold it, and before them those of an
// index that leads to it (a raw photo's directories), a few at most.
Task<std::optional<GeneratedThumbnail>>
ADBThumbnailService::readSeparatePreview(DeviceFile file, AndroidDevice device, FilePieces& pieces,
                                         PhotoFormat format, int size) {
    // Each round either reads the preview, gives up, or reads an index that leads further in.
    // Eight rounds bound how long a chain of directories is followed, so an index that points back
    // on itself cannot keep the loop reading.
    constexpr int lookups = 8;
    for (int lookup = 0; lookup < lookups; ++lookup) {
        // pieces is copied into the lambda, so the worker thread never shares the object that
        // readMissing fills on this side.
        auto locate = [pieces, format, size] { return previewPlace(pieces, format, size); };
        const std::optional<PreviewPlace> place =
            co_await OffMainThread<std::optional<PreviewPlace>>(locate);
        if (!place) {
            co_return std::nullopt;
        }
        const bool whole = co_await readMissing(file, device, pieces, place->stretches);
        if (!whole) {
            co_return std::nullopt;
        }
        // An index only widens what pieces holds; the next round locates the preview again using
        // the new bytes.
        if (!place->isIndex) {
            auto make = [pieces, format, size] {
                return thumbnailFromPieces(pieces, format, size);
            };
            co_return co_await OffMainThread<std::optional<GeneratedThumbnail>>(make);
        }
    }
    co_return std::nullopt;
}

// The whole file from what was read of it: what lies before, between and after the pieces,
// each byte read once.
Task<std::optional<GeneratedThumbnail>>
ADBThumbnailService::generateFromRest(DeviceFile file, AndroidDevice device, PhotoFormat format,
                                      int size, FilePieces pieces) {
    const FileStretch whole{0, pieces.fileSize()};
    // A file too large for a photo is refused before any of its rest is read.
    if (whole.length > largestPhotoFileBytes) {
        co_return std::nullopt;
    }
    const QList<FileStretch> everything{whole};
    const bool read = co_await readMissing(file, device, pieces, everything);
    if (!read) {
        co_return std::nullopt;
    }
    // readMissing has filled everything from 0 to the file's size, so the bytes from the start on
    // are the whole file.
    auto decode = [bytes = pieces.head(), format, size] {
        return thumbnailFromBytes(bytes, format, size);
    };
    co_return co_await OffMainThread<std::optional<GeneratedThumbnail>>(decode);
}

// The first bytes, and further on from there when the file's structure asks for more. The
// structure is read on a worker thread: a crafted file must not stall the window.
Task<std::optional<ADBThumbnailService::Head>>
ADBThumbnailService::readHead(DeviceFile file, AndroidDevice device, PhotoFormat format) {
    const qint64 first = previewPrefixBytes(format);
    qint64 asked = first;
    QByteArray bytes;
    try {
        bytes = co_await repository_.readFilePrefix(file, asked, device);
        // Only a read that filled the first request may continue; fewer bytes mean the file has
        // ended.
        if (bytes.size() == first) {
            auto measure = [bytes, format] { return previewPrefixBytesNeeded(format, bytes); };
            // Example: when the first N bytes show that 3N are needed, bytes N to 3N are read next
            // and asked becomes 3N.
            const qint64 needed = co_await OffMainThread<qint64>(measure);
            if (needed > bytes.size()) {
                asked = needed;
                bytes += co_await repository_.readFileRange(file, bytes.size(),
                                                            needed - bytes.size(), device);
            }
        }
    } catch (const CancelledError&) {
        // Cancellation is rethrown so that load drops the request. Any other failure just means no
        // head, and generate falls back to the copy.
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
    // Whole when the device returned less than was asked, or exactly the reported size. Example:
    // asking 40,000 bytes of a 30,000-byte file returns 30,000, fewer than asked.
    const bool isWholeFile = bytes.size() < asked || (file.size && bytes.size() == *file.size);
    co_return Head{bytes, isWholeFile};
}

// Copies the whole file into a private folder of its own, decodes it there and always removes
// the folder again.
Task<std::optional<GeneratedThumbnail>> ADBThumbnailService::generateFromCopy(DeviceFile file,
                                                                              AndroidDevice device,
                                                                              PhotoFormat format,
                                                                              int size) {
    // An unknown size counts as 0 here, so such a file is not refused.
    if (file.size.value_or(0) > largestPhotoFileBytes) {
        co_return std::nullopt;
    }
    auto create = [copies = copies_] { return copies->newFolder(); };
    const std::optional<QString> folder = co_await OffMainThread<std::optional<QString>>(create);
    if (!folder) {
        co_return std::nullopt;
    }
    std::optional<GeneratedThumbnail> generated;
    // The failure is held until the folder has been removed, so a failed or cancelled download or
    // decode still leaves no copy behind.
    std::exception_ptr failure;
    try {
        const TransferProgressHandler ignoreProgress = [](const TransferProgress&) {};
        co_await repository_.download(file,
                                      DownloadDestination::directory(QUrl::fromLocalFile(*folder)),
                                      file.name, device, file.size, ignoreProgress);
        // The download was saved as file.name inside the folder, so the path to decode is built
        // from that same name.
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
    // One limit, read from the current setting, bounds both writes.
    const qint64 limit = byteLimit(settings_.cacheLimit());
    // The map is filled before the first await, so a details request that runs while the disk
    // writes are pending already finds the metadata.
    metadataCache_.insert(metadataKey, generated.metadata);
    // The image is written first, then the metadata, under the same keys that cachedOrNewThumbnail
    // and cachedOrNewDetails look up.
    co_await cache_.storeThumbnail(generated.image, generated.data, imageKey, limit);
    co_await cache_.storeMetadata(generated.metadata, metadataKey, limit);
}
