#include "media/thumbnails/PhotoCopyFolder.h"

#include "media/cache/PrivateFolder.h"
#include "platform/StandardDirectories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString lockName = QStringLiteral(".lock");

// An open lock file that this process holds; none when it cannot be opened or another
// process holds it.
std::optional<int> takeLock(const QString& path, bool create, bool wait) {
    const int flags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | (create ? O_CREAT : 0);
    const int file = ::open(QFile::encodeName(path).constData(), flags, 0600);
    if (file < 0) {
        return std::nullopt;
    }
    if (::flock(file, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
        ::close(file);
        return std::nullopt;
    }
    return file;
}

// Whether a run still lives in `folder`: it holds the lock file there.
bool isHeldByALiveRun(const QString& folder) {
    const int file = ::open(QFile::encodeName(QDir(folder).filePath(lockName)).constData(),
                            O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (file < 0) {
        return false;
    }
    const bool held = ::flock(file, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(file);
    return held;
}

// Removes what earlier runs left under `root`: run folders whose lock nobody holds (a run
// that crashed before taking it held no lock either), and anything else but the root's lock.
// The caller holds the root's lock, so no run is starting meanwhile.
void sweepEndedRuns(const QString& root) {
    const QFileInfoList entries = QDir(root).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo& entry : entries) {
        if (entry.fileName() == lockName) {
            continue;
        }
        if (entry.isSymLink() || !entry.isDir()) {
            QFile::remove(entry.filePath());
        } else if (!isHeldByALiveRun(entry.filePath())) {
            removeFolderTree(entry.filePath());
        }
    }
}

// An earlier version copied photos into one fixed folder of the shared temporary directory.
// Only a real folder of this user that nobody else could write into is removed; one made by
// another user, or a link, stays as it is.
void removeSharedFolderOfEarlierVersions() {
    const QByteArray path = QFile::encodeName(
        QDir(QDir::tempPath()).filePath(QStringLiteral("PavrelRovEzezezaThumbnails")));
    struct stat status {};
    if (::lstat(path.constData(), &status) == 0 && S_ISDIR(status.st_mode) &&
        status.st_uid == ::geteuid() && (status.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        removeFolderTree(QFile::decodeName(path));
    }
}

} // namespace

PhotoCopyFolder::PhotoCopyFolder(QString root) : root_(std::move(root)) {}

PhotoCopyFolder::~PhotoCopyFolder() {
    if (!runFolder_.isEmpty()) {
        removeFolderTree(runFolder_);
    }
    if (lock_ >= 0) {
        ::close(lock_);
    }
}

QString PhotoCopyFolder::defaultRoot() {
    return QDir(cachesDirectory()).filePath(QStringLiteral("Copies"));
}

bool PhotoCopyFolder::prepare() {
    const std::lock_guard guard(mutex_);
    return !runFolder_.isEmpty() || prepareRunFolder();
}

std::optional<QString> PhotoCopyFolder::newFolder() {
    const std::lock_guard guard(mutex_);
    if (runFolder_.isEmpty() && !prepareRunFolder()) {
        return std::nullopt;
    }
    // The run's folder is checked again: it may have been removed meanwhile.
    if (!makePrivateFolder(runFolder_)) {
        return std::nullopt;
    }
    QTemporaryDir copy(QDir(runFolder_).filePath(QStringLiteral("copy-XXXXXX")));
    if (!copy.isValid()) {
        return std::nullopt;
    }
    copy.setAutoRemove(false);
    return copy.path();
}

// The root's own lock keeps a starting run from sweeping the folder of another one that has
// not yet taken its lock.
bool PhotoCopyFolder::prepareRunFolder() {
    removeSharedFolderOfEarlierVersions();
    if (!makePrivateFolder(root_)) {
        return false;
    }
    const std::optional<int> rootLock = takeLock(QDir(root_).filePath(lockName), true, true);
    if (!rootLock) {
        return false;
    }
    sweepEndedRuns(root_);
    QTemporaryDir run(QDir(root_).filePath(QStringLiteral("run-XXXXXX")));
    std::optional<int> runLock;
    if (run.isValid()) {
        run.setAutoRemove(false);
        runLock = takeLock(QDir(run.path()).filePath(lockName), true, false);
        if (!runLock) {
            removeFolderTree(run.path());
        }
    }
    ::close(*rootLock);
    if (!runLock) {
        return false;
    }
    runFolder_ = run.path();
    lock_ = *runLock;
    return true;
}
