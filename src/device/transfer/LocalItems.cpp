/*
 * Works on the computer's file system with Qt and std::filesystem: lists folder trees, sums sizes,
 * sets modification times and swaps a finished item into place. replaceLocalItem parks any item
 * already at the target under the backup name, renames the source over it, then deletes or
 * restores the backup. removeLocalLeftovers deletes temporary items directly inside one folder
 * when the name allows it, they have been untouched for a minute and no ItemInProgress of this
 * process holds them. Failures to create or move throw LocalFileError; removal only reports a
 * bool.
 */
#include "device/transfer/LocalItems.h"

#include "device/commands/StandardOrder.h"
#include "device/transfer/ItemsInProgress.h"
#include "device/transfer/LocalFileError.h"
#include "device/transfer/TemporaryNames.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cmath>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

// A temporary item written to this recently may belong to a transfer of another window.
constexpr qint64 quietSeconds = 60;

// Hidden and system entries are included so that listings and size sums see dot-files too; "." and
// ".." are skipped so the walk does not revisit a folder or its parent.
constexpr QDir::Filters everyEntry =
    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;

// Absolute and cleaned, so it can be compared as a prefix against the cleaned paths the iterator
// yields.
QString standardizedPath(const QUrl& url) {
    return QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
}

bool isRegularFile(const QFileInfo& info) {
    return info.isFile() && !info.isSymLink();
}

bool isRealFolder(const QFileInfo& info) {
    return info.isDir() && !info.isSymLink();
}

// Uses Qt's file-name encoding so std::filesystem works on the same bytes that QFile would use.
std::filesystem::path nativePath(const QString& path) {
    return std::filesystem::path(QFile::encodeName(path).toStdString());
}

// A plain rename: it moves folders and links as they are.
bool moveLocalItem(const QString& from, const QString& to) {
    // The error_code overload reports failure without throwing, so callers just get false.
    std::error_code error;
    std::filesystem::rename(nativePath(from), nativePath(to), error);
    return !error;
}

} // namespace

QList<LocalDirectoryEntry> listLocalTree(const QUrl& url) {
    QString prefix = standardizedPath(url);
    // The trailing slash makes the prefix match whole path components only; cleanPath keeps a
    // trailing slash just for the root "/", which is why the check is needed.
    if (!prefix.endsWith(QLatin1Char('/'))) {
        prefix += QLatin1Char('/');
    }
    QList<LocalDirectoryEntry> entries;
    QDirIterator iterator(url.toLocalFile(), everyEntry, QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        iterator.next();
        const QFileInfo info = iterator.fileInfo();
        const bool isFolder = isRealFolder(info);
        // Links and special files are skipped; without FollowSymlinks the iterator also does not
        // descend into linked folders.
        if (!isFolder && !isRegularFile(info)) {
            continue;
        }
        const QString path = QDir::cleanPath(info.absoluteFilePath());
        // An entry whose cleaned path is not below the root cannot be made relative, so it is
        // dropped.
        if (!path.startsWith(prefix)) {
            continue;
        }
        entries.append({QUrl::fromLocalFile(path), path.mid(prefix.size()), isFolder,
                        isFolder ? 0 : info.size(), modificationSeconds(info)});
    }
    sortFoldersFirst(
        entries, [](const LocalDirectoryEntry& entry) { return entry.relativePath; },
        [](const LocalDirectoryEntry& entry) { return entry.isDirectory; });
    return entries;
}

std::optional<qint64> localItemSize(const QUrl& url) {
    const QFileInfo info(url.toLocalFile());
    if (!info.exists()) {
        return std::nullopt;
    }
    if (!info.isDir()) {
        // isFile follows links, so a link to a file reports its target's size here, while the
        // folder walk below skips links.
        return info.isFile() ? info.size() : 0;
    }
    qint64 total = 0;
    QDirIterator iterator(info.filePath(), everyEntry, QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        iterator.next();
        // Only regular files add to the sum; folders count nothing of their own.
        if (const QFileInfo item = iterator.fileInfo(); isRegularFile(item)) {
            total += item.size();
        }
    }
    return total;
}

double modificationSeconds(const QFileInfo& info) {
    // Milliseconds divided by 1000 keep the fraction: 1500 ms gives 1.5 seconds.
    return static_cast<double>(info.lastModified().toMSecsSinceEpoch()) / 1000.0;
}

std::optional<qint64> localFileSize(const QUrl& url) {
    const QFileInfo info(url.toLocalFile());
    // A link to a regular file passes too, since isFile follows links.
    if (!info.isFile()) {
        return std::nullopt;
    }
    return info.size();
}

void setLocalModificationTime(const QString& path, double seconds) {
    // floor keeps the nanoseconds non-negative: 12.25 becomes 12 s and 250000000 ns, and -0.5
    // becomes -1 s and 500000000 ns.
    const double whole = std::floor(seconds);
    // UTIME_OMIT leaves the access time as it is, and AT_SYMLINK_NOFOLLOW below sets the time of a
    // link itself rather than of its target.
    const timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<time_t>(whole), static_cast<long>((seconds - whole) * 1e9)},
    };
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

bool localItemExists(const QString& path) {
    const QFileInfo info(path);
    // exists() follows links and is false for a dangling one; isSymLink() catches that case.
    return info.exists() || info.isSymLink();
}

bool removeLocalItem(const QString& path) {
    const QFileInfo info(path);
    // A link to a folder fails this test and is unlinked below, so its target's contents are never
    // removed.
    if (isRealFolder(info)) {
        return QDir(path).removeRecursively();
    }
    // A missing item counts as removed.
    return !localItemExists(path) || QFile::remove(path);
}

void createLocalFolder(const QString& path) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(path)) {
        throw LocalFileError(LocalFileError::Operation::createFolder, QFileInfo(path).fileName());
    }
}

void replaceLocalItem(const QString& source, const QString& final, const QString& backup) {
    // The old item moves to the backup name first, so the rename of the source never overwrites it
    // and it can be restored if that rename fails.
    const bool movedAside = localItemExists(final);
    if (movedAside && !moveLocalItem(final, backup)) {
        throw LocalFileError(LocalFileError::Operation::move, QFileInfo(final).fileName());
    }
    if (moveLocalItem(source, final)) {
        if (movedAside) {
            // The new item is already in place, so the result of removing the backup does not
            // change the outcome.
            removeLocalItem(backup);
        }
        return;
    }
    // The old item goes back only if it is still at the backup name; the error names the final
    // item either way.
    if (movedAside && localItemExists(backup)) {
        moveLocalItem(backup, final);
    }
    throw LocalFileError(LocalFileError::Operation::move, QFileInfo(final).fileName());
}

void removeLocalLeftovers(const QString& folder) {
    // An item qualifies only when its last change is more than 60 seconds before now, both times
    // compared in UTC.
    const QDateTime quietSince = QDateTime::currentDateTimeUtc().addSecs(-quietSeconds);
    const QFileInfoList items = QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden |
                                                           QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& item : items) {
        if (isRemovableTemporaryName(item.fileName()) && item.lastModified().toUTC() < quietSince &&
            !ItemInProgress::isInProgress(QString(), item.absoluteFilePath())) {
            removeLocalItem(item.absoluteFilePath());
        }
    }
}
