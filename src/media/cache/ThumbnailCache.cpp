/*
 * Serves thumbnails and metadata from a 300-image memory cache and a ThumbnailFolder that
 * worker-thread lambdas share. The constructor spawns preparation, which trims the folder once,
 * and every public operation awaits it first. Disk work returns a Usage, which publishAfter
 * applies on the main thread: keys the folder removed leave memory and the touch record, and the
 * byte total is published only when its sequence is newer than any published before. Reads mark
 * their file as used through touch, at most once per touchInterval for each key.
 */
#include "media/cache/ThumbnailCache.h"

#include "async/OffMainThread.h"
#include "async/Spawn.h"
#include "media/cache/ThumbnailFolder.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "platform/StandardDirectories.h"

#include <QDir>

namespace {
// Each image goes into QCache with the default cost of 1, so this counts images, not bytes.
constexpr int memoryCount = 300;
const QString imageExtension = QStringLiteral(".jpg");
const QString metadataExtension = QStringLiteral(".json");
} // namespace

// Lambdas capture the shared_ptr to the folder, so it stays alive until any work still running on
// a worker thread ends.
ThumbnailCache::ThumbnailCache(const QString& directory, qint64 byteLimit, Clock& clock,
                               QObject* parent)
    : QObject(parent), folder_(std::make_shared<ThumbnailFolder>(directory)), clock_(clock),
      memory_(memoryCount), preparation_(spawn(prepare(byteLimit))) {}

ThumbnailCache::~ThumbnailCache() = default;

ThumbnailCache& ThumbnailCache::shared() {
    // Built on first use with the limit set at that moment; later limits reach the folder through
    // enforceLimit and the store calls.
    static ThumbnailCache instance(QDir(cachesDirectory()).filePath(QStringLiteral("Thumbnails")),
                                   byteLimit(ThumbnailSettingsManager::shared().cacheLimit()));
    return instance;
}

QString ThumbnailCache::directory() const {
    return folder_->path();
}

Task<void> ThumbnailCache::prepare(qint64 byteLimit) {
    auto trim = [folder = folder_, byteLimit] { return folder->enforceLimit(byteLimit); };
    co_await publishAfter(trim);
}

Task<std::optional<QImage>> ThumbnailCache::image(QString key) {
    co_await preparation_;
    // A memory hit still marks the disk file as used, so an image often shown from memory is not
    // among the first trimmed from disk.
    if (const QImage* cached = memory_.object(key)) {
        // Copied out before the co_await, because the cached pointer may be evicted while the
        // coroutine is suspended.
        const QImage image = *cached;
        co_await touch(key, key + imageExtension);
        co_return image;
    }
    auto read = [folder = folder_, key] { return folder->readImage(key); };
    const std::optional<QImage> loaded = co_await OffMainThread<std::optional<QImage>>(read);
    // When the folder has no image, nothing is put into memory.
    if (!loaded) {
        co_return std::nullopt;
    }
    // QCache owns the new copy and may delete it when it is evicted.
    memory_.insert(key, new QImage(*loaded));
    co_await touch(key, key + imageExtension);
    co_return loaded;
}

Task<void> ThumbnailCache::storeThumbnail(QImage image, QByteArray jpegData, QString key,
                                          qint64 byteLimit) {
    co_await preparation_;
    // Memory is filled before the disk write starts, so an image() call during the write already
    // finds it.
    memory_.insert(key, new QImage(image));
    auto write = [folder = folder_, fileName = key + imageExtension, jpegData, byteLimit] {
        return folder->store(fileName, jpegData, byteLimit);
    };
    co_await publishAfter(write);
}

Task<std::optional<PhotoMetadata>> ThumbnailCache::metadata(QString key) {
    co_await preparation_;
    auto read = [folder = folder_, key] { return folder->readMetadata(key); };
    const std::optional<PhotoMetadata> metadata =
        co_await OffMainThread<std::optional<PhotoMetadata>>(read);
    // Metadata has no memory copy, so only entries found on disk get their file marked.
    if (metadata) {
        co_await touch(key, key + metadataExtension);
    }
    co_return metadata;
}

Task<void> ThumbnailCache::storeMetadata(PhotoMetadata metadata, QString key, qint64 byteLimit) {
    co_await preparation_;
    const std::optional<QByteArray> json = encodePhotoMetadata(metadata);
    if (!json) {
        co_return;
    }
    auto write = [folder = folder_, fileName = key + metadataExtension, data = *json, byteLimit] {
        return folder->store(fileName, data, byteLimit);
    };
    co_await publishAfter(write);
}

Task<void> ThumbnailCache::enforceLimit(qint64 byteLimit) {
    co_await preparation_;
    auto trim = [folder = folder_, byteLimit] { return folder->enforceLimit(byteLimit); };
    co_await publishAfter(trim);
}

Task<void> ThumbnailCache::refreshDiskUsage() {
    co_await preparation_;
    auto measure = [folder = folder_] { return folder->measure(); };
    co_await publishAfter(measure);
}

Task<void> ThumbnailCache::clear() {
    co_await preparation_;
    // Memory and the touch record are emptied before the disk work, so no entry from before the
    // clear is served while it runs.
    memory_.clear();
    lastTouchDates_.clear();
    auto clear = [folder = folder_] { return folder->clear(); };
    co_await publishAfter(clear);
}

// Marks a disk entry as used unless that happened less than a minute ago in this run. The
// date is recorded only when the file exists, also when setting it failed.
Task<void> ThumbnailCache::touch(QString key, QString fileName) {
    // With touchInterval at 60 s, a key marked at 0 s and read again at 30 s is skipped; read at
    // 61 s, it is marked again.
    const Clock::Instant now = clock_.now();
    const auto last = lastTouchDates_.constFind(key);
    if (last != lastTouchDates_.constEnd() && now - *last < touchInterval) {
        co_return;
    }
    auto mark = [folder = folder_, fileName] {
        return folder->touch(fileName, QDateTime::currentDateTimeUtc());
    };
    // The instant recorded is now, taken before the await, so the spacing counts from when the
    // read asked.
    if (co_await OffMainThread<bool>(mark)) {
        lastTouchDates_.insert(key, now);
    }
}

template <typename Work> Task<void> ThumbnailCache::publishAfter(Work work) {
    const ThumbnailFolder::Usage usage =
        co_await OffMainThread<ThumbnailFolder::Usage>(std::move(work));
    // Keys trimmed from disk are dropped from memory as well, so memory stops serving images whose
    // files the trim removed.
    for (const QString& key : usage.removedKeys) {
        memory_.remove(key);
        lastTouchDates_.remove(key);
    }
    // Work finishes in the order it held the folder's lock, but its results may arrive here
    // in another order.
    if (usage.sequence > publishedSequence_) {
        // If work A gets sequence 5 and work B gets 6 but B's result arrives first, B's total is
        // shown and A's later total is ignored; A's removed keys were still applied above.
        publishedSequence_ = usage.sequence;
        setDiskUsage(usage.totalBytes);
    }
}

void ThumbnailCache::setDiskUsage(qint64 bytes) {
    // Emits only on a real change, so repeated measurements of the same size cause no redraw.
    if (bytes != diskUsageBytes_) {
        diskUsageBytes_ = bytes;
        emit diskUsageBytesChanged();
    }
}
