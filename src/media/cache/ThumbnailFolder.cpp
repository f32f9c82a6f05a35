/*
 * Keeps the thumbnail cache's files on disk: it reads a key's JPEG image and JSON metadata, stamps
 * a file's modification date as a recency mark, and writes files and then trims the folder to a
 * byte limit, oldest first. Every mutating call holds mutex_ and ends by stamping its Usage with
 * the next sequence_ number, so results from different worker threads can be ordered. store and
 * enforceLimit both end in trimmed, which lists, sums and removes. measure and a failed store only
 * sum. readImage and readMetadata take no lock.
 */
#include "media/cache/ThumbnailFolder.h"

#include "media/cache/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <vector>

namespace {

// One listed item: the full path used for removal, the key reported back, a size clamped to zero
// or more, and the date used for ordering.
struct Entry {
    QString path;
    QString key;
    qint64 size = 0;
    QDateTime modifiedAt;
};

// Hidden files are not the cache's; an entry whose properties cannot be read is left out.
std::vector<Entry> listEntries(const QString& folder) {
    std::vector<Entry> entries;
    // Includes subfolders and special files as well as plain files, so they count toward the total
    // and can be removed. Without QDir::Hidden, hidden entries are neither counted nor removed.
    const QFileInfoList infos = QDir(folder).entryInfoList(
        QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& info : infos) {
        if (!info.exists()) {
            continue;
        }
        // completeBaseName drops only the last suffix, so "abc.jpg" and "abc.json" both give the
        // key "abc". A key appears twice in removedKeys when both of its files are removed.
        entries.push_back({info.filePath(), info.completeBaseName(),
                           std::max<qint64>(info.size(), 0), info.lastModified()});
    }
    return entries;
}

bool isOlder(const Entry& first, const Entry& second) {
    // An unknown date counts as the distant past.
    if (!first.modifiedAt.isValid() || !second.modifiedAt.isValid()) {
        // An invalid date before a valid one sorts first. Two invalid dates compare equal, so
        // stable_sort keeps their listing order.
        return !first.modifiedAt.isValid() && second.modifiedAt.isValid();
    }
    return first.modifiedAt < second.modifiedAt;
}

} // namespace

std::optional<QImage> ThumbnailFolder::readImage(const QString& key) const {
    QImage image;
    // The format is forced to JPEG, whatever the bytes hold. Any load failure gives nullopt.
    if (!image.load(QDir(path_).filePath(key + QStringLiteral(".jpg")), "JPEG")) {
        return std::nullopt;
    }
    return image;
}

std::optional<PhotoMetadata> ThumbnailFolder::readMetadata(const QString& key) const {
    QFile file(QDir(path_).filePath(key + QStringLiteral(".json")));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // A file that opens but does not decode also gives nullopt.
    return decodePhotoMetadata(file.readAll());
}

bool ThumbnailFolder::touch(const QString& fileName, const QDateTime& now) {
    const std::lock_guard lock(mutex_);
    QFile file(QDir(path_).filePath(fileName));
    if (!file.exists()) {
        return false;
    }
    // A date that cannot be set only makes the entry look older than it is.
    if (file.open(QIODevice::ReadWrite)) {
        file.setFileTime(now, QFileDevice::FileModificationTime);
    }
    return true;
}

ThumbnailFolder::Usage ThumbnailFolder::store(const QString& fileName, const QByteArray& data,
                                              qint64 byteLimit) {
    const std::lock_guard lock(mutex_);
    // QSaveFile writes to a temporary file and renames it on commit, so readers never see a
    // half-written thumbnail.
    QSaveFile file(QDir(path_).filePath(fileName));
    // What the user's photos show is for the user alone.
    const bool written = makePrivateFolder(path_) && file.open(QIODevice::WriteOnly) &&
                         file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                         file.write(data) == data.size() && file.commit();
    if (!written) {
        Usage usage;
        for (const Entry& entry : listEntries(path_)) {
            usage.totalBytes += entry.size;
        }
        // The sequence advances even on failure, so this measurement still orders against other
        // results.
        usage.sequence = ++sequence_;
        return usage;
    }
    return trimmed(byteLimit);
}

ThumbnailFolder::Usage ThumbnailFolder::enforceLimit(qint64 byteLimit) {
    const std::lock_guard lock(mutex_);
    // When the folder cannot be made private, zero is reported without listing it.
    if (!makePrivateFolder(path_)) {
        Usage usage;
        usage.sequence = ++sequence_;
        return usage;
    }
    return trimmed(byteLimit);
}

ThumbnailFolder::Usage ThumbnailFolder::measure() {
    const std::lock_guard lock(mutex_);
    Usage usage;
    for (const Entry& entry : listEntries(path_)) {
        usage.totalBytes += entry.size;
    }
    usage.sequence = ++sequence_;
    return usage;
}

ThumbnailFolder::Usage ThumbnailFolder::clear() {
    const std::lock_guard lock(mutex_);
    // Failures of either step are not checked. The reported total is zero regardless.
    removeFolderTree(path_);
    makePrivateFolder(path_);
    Usage usage;
    usage.sequence = ++sequence_;
    return usage;
}

// Walks the whole list oldest first while the total is above the limit; a file that cannot be
// removed stays counted and the walk goes on with the next.
ThumbnailFolder::Usage ThumbnailFolder::trimmed(qint64 byteLimit) {
    // Caller must hold mutex_. Example: entries of 300, 200 and 100 MB (oldest first) with a 256
    // MB limit give a total of 600. Removing 300 leaves 300, still above the limit. Removing 200
    // leaves 100, and the walk stops.
    std::vector<Entry> entries = listEntries(path_);
    Usage usage;
    for (const Entry& entry : entries) {
        usage.totalBytes += entry.size;
    }
    if (usage.totalBytes > byteLimit) {
        // Sorting happens only when trimming is needed.
        std::stable_sort(entries.begin(), entries.end(), isOlder);
        for (const Entry& entry : entries) {
            if (usage.totalBytes <= byteLimit) {
                break;
            }
            if (!QFile::remove(entry.path)) {
                continue;
            }
            usage.totalBytes -= entry.size;
            usage.removedKeys.append(entry.key);
        }
    }
    // Keeps the reported total from going negative.
    usage.totalBytes = std::max<qint64>(usage.totalBytes, 0);
    usage.sequence = ++sequence_;
    return usage;
}
