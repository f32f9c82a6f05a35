// The disk side of the thumbnail cache: `<key>.jpg` and `<key>.json` files in one folder, their
// modification dates as recency, and trimming to a byte limit oldest first. The folder is the
// user's alone (0700) and so is each file (0600); nothing is written into a folder that is a
// link or another user's. Runs on worker threads; one lock keeps writes, trims and removals
// from interleaving.
#pragma once

#include "media/metadata/PhotoMetadata.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

class ThumbnailFolder {
public:
    // What a write, trim or measurement found: the folder's total size, the keys it removed,
    // and the order in which it ran, so that an older total never replaces a newer one.
    struct Usage {
        qint64 totalBytes = 0;
        QStringList removedKeys;
        quint64 sequence = 0;
    };

    explicit ThumbnailFolder(QString path) : path_(std::move(path)) {}

    const QString& path() const { return path_; }

    std::optional<QImage> readImage(const QString& key) const;
    std::optional<PhotoMetadata> readMetadata(const QString& key) const;

    // Sets the file's modification date; false when the file does not exist.
    bool touch(const QString& fileName, const QDateTime& now);

    // Writes the file atomically, then trims to `byteLimit`; after a failed write only
    // measures, so the published usage stays true.
    Usage store(const QString& fileName, const QByteArray& data, qint64 byteLimit);
    // Creates the folder when missing, or narrows it to the user, and trims it to `byteLimit`.
    Usage enforceLimit(qint64 byteLimit);
    Usage measure();
    // Removes the folder with everything in it, never following a link, and creates it again,
    // empty.
    Usage clear();

private:
    Usage trimmed(qint64 byteLimit);

    QString path_;
    std::mutex mutex_;
    quint64 sequence_ = 0;
};
