// Thumbnails in memory (300 images) and on disk, and the photo metadata read with them, on
// disk only. The disk part is trimmed to a byte limit, least recently used files first; a
// file's modification date is its recency. Lives on the main thread; every disk access runs on
// a worker thread, so scrolling never waits for the disk.
#pragma once

#include "async/Clock.h"
#include "async/Spawn.h"
#include "async/Task.h"
#include "media/metadata/PhotoMetadata.h"

#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>

#include <memory>
#include <optional>

class ThumbnailFolder;

class ThumbnailCache : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 diskUsageBytes READ diskUsageBytes NOTIFY diskUsageBytesChanged)

public:
    // A cache in `directory`, created when missing and trimmed to `byteLimit` at once.
    // `clock` spaces the recency marks.
    ThumbnailCache(const QString& directory, qint64 byteLimit, Clock& clock = steadyClock(),
                   QObject* parent = nullptr);
    ~ThumbnailCache() override;

    // The cache in the user's caches folder, trimmed to the current setting's limit.
    static ThumbnailCache& shared();

    QString directory() const;

    // Total size of the cache folder as last measured; 0 until the first measurement.
    qint64 diskUsageBytes() const { return diskUsageBytes_; }

    Task<std::optional<QImage>> image(QString key);
    Task<void> storeThumbnail(QImage image, QByteArray jpegData, QString key, qint64 byteLimit);
    Task<std::optional<PhotoMetadata>> metadata(QString key);
    // Metadata that cannot be written as JSON is not stored.
    Task<void> storeMetadata(PhotoMetadata metadata, QString key, qint64 byteLimit);

    Task<void> enforceLimit(qint64 byteLimit);
    Task<void> refreshDiskUsage();
    // Empties memory and disk; the folder stays, empty.
    Task<void> clear();

    // A disk entry is marked as used at most this often, so scrolling does not rewrite dates.
    static constexpr std::chrono::seconds touchInterval{60};

signals:
    void diskUsageBytesChanged();

private:
    Task<void> prepare(qint64 byteLimit);
    Task<void> touch(QString key, QString fileName);
    template <typename Work> Task<void> publishAfter(Work work);
    void setDiskUsage(qint64 bytes);

    std::shared_ptr<ThumbnailFolder> folder_;
    Clock& clock_;
    QCache<QString, QImage> memory_;
    QHash<QString, Clock::Instant> lastTouchDates_;
    qint64 diskUsageBytes_ = 0;
    quint64 publishedSequence_ = 0;
    // Creating and trimming the folder; every operation waits for it first.
    TaskHandle<void> preparation_;
};
