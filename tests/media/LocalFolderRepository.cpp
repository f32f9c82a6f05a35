/*
 * Stands in for a device repository by mapping device paths under /sdcard onto a local folder.
 * Prefix reads, range reads and downloads are served from host files. Each of these calls is
 * logged in the public lists and counters before the file is opened, so a call that fails is still
 * recorded. Downloads can be parked after the copy is written, and releaseDownloads resumes them.
 * Every other operation throws at once.
 */
#include "LocalFolderRepository.h"

#include "device/model/DeviceRepositoryError.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace {
// Marked noreturn so the stubs below may end without returning a Task.
[[noreturn]] void notForThumbnails() {
    throw std::logic_error("the thumbnail service does not use this operation");
}
} // namespace

// Drops as many leading characters as "/sdcard" has and appends the rest to root_ unchanged, so
// "/sdcard/DCIM/a.jpg" becomes root_ + "/DCIM/a.jpg"; the prefix itself is not checked.
QString LocalFolderRepository::hostPath(const QString& devicePath) const {
    return root_ + devicePath.mid(QStringLiteral("/sdcard").size());
}

Task<QByteArray> LocalFolderRepository::readFilePrefix(DeviceFile file, qint64 maxBytes,
                                                       AndroidDevice) {
    prefixRequests.append(maxBytes);
    QFile source(hostPath(file.path));
    if (!source.open(QIODevice::ReadOnly)) {
        throw DeviceRepositoryError::commandFailedWithOutput(
            QStringLiteral("No such file or directory"));
    }
    const QByteArray bytes = source.read(maxBytes);
    bytesCopied += bytes.size();
    // The stretch records the length actually read, which is shorter than maxBytes near the end of
    // the file.
    reads.append({0, bytes.size()});
    co_return bytes;
}

Task<QByteArray> LocalFolderRepository::readFileRange(DeviceFile file, qint64 offset,
                                                      qint64 maxBytes, AndroidDevice) {
    rangeRequests.append({offset, maxBytes});
    QFile source(hostPath(file.path));
    if (!source.open(QIODevice::ReadOnly)) {
        throw DeviceRepositoryError::commandFailedWithOutput(
            QStringLiteral("No such file or directory"));
    }
    // Bad arguments return empty without touching reads or bytesCopied, though the request is
    // already logged. An offset past the end seeks to the end, so nothing is read and {offset, 0}
    // is recorded. For a 1000-byte file, offset 900 and maxBytes 500 read 100 bytes and record
    // {900, 100}.
    if (offset < 0 || maxBytes <= 0 || !source.seek(std::min(offset, source.size()))) {
        co_return QByteArray();
    }
    const QByteArray bytes = source.read(maxBytes);
    bytesCopied += bytes.size();
    reads.append({offset, bytes.size()});
    co_return bytes;
}

Task<TransferOutcome> LocalFolderRepository::download(DeviceFile file,
                                                      DownloadDestination destination, QString name,
                                                      AndroidDevice, std::optional<qint64>,
                                                      TransferProgressHandler) {
    ++downloads;
    const QString folder = destination.url().toLocalFile();
    downloadFolders.append(folder);
    QFile source(hostPath(file.path));
    if (!source.open(QIODevice::ReadOnly)) {
        throw DeviceRepositoryError::commandFailedWithOutput(
            QStringLiteral("No such file or directory"));
    }
    const QByteArray bytes = source.readAll();
    QFile target(QDir(folder).filePath(name));
    // The whole file is read into memory and written under `name` in the destination folder; a
    // short write counts as failure.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write the copy");
    }
    target.close();
    bytesCopied += bytes.size();
    // Holding starts only after the copy is on disk and counted, so a test can inspect the file
    // while the download is still pending; each held download waits under a fresh id.
    if (holdDownloads_) {
        co_await waiters_.wait(QUuid::createUuid());
    }
    co_return TransferOutcome::oneCopied();
}

void LocalFolderRepository::releaseDownloads() {
    // Resumes every waiter listed now; downloads that start holding afterwards stay held.
    for (const QUuid& id : waiters_.ids()) {
        waiters_.resume(id);
    }
}

// These functions contain no co_await or co_return, so they are not coroutines: the call itself
// throws, before any Task exists.
Task<QList<AndroidDevice>> LocalFolderRepository::devices() {
    notForThumbnails();
}
Task<AndroidDevice> LocalFolderRepository::connect(QString, QString) {
    notForThumbnails();
}
Task<void> LocalFolderRepository::pair(QString, QString, QString) {
    notForThumbnails();
}
Task<AndroidDevice> LocalFolderRepository::switchToWiFi(AndroidDevice, QString) {
    notForThumbnails();
}
Task<void> LocalFolderRepository::disconnect(AndroidDevice) {
    notForThumbnails();
}
Task<DeviceInfo> LocalFolderRepository::fetchDeviceInfo(AndroidDevice) {
    notForThumbnails();
}
Task<bool> LocalFolderRepository::directoryExists(QString, AndroidDevice) {
    notForThumbnails();
}
Task<QList<DeviceFile>> LocalFolderRepository::listFiles(QString, AndroidDevice) {
    notForThumbnails();
}
Task<std::optional<qint64>> LocalFolderRepository::totalSize(QList<DeviceFile>, AndroidDevice) {
    notForThumbnails();
}
Task<std::optional<qint64>> LocalFolderRepository::availableSpace(QString, AndroidDevice) {
    notForThumbnails();
}
Task<void> LocalFolderRepository::createFolder(QString, QString, AndroidDevice) {
    notForThumbnails();
}
Task<void> LocalFolderRepository::deleteItem(DeviceFile, AndroidDevice) {
    notForThumbnails();
}
Task<void> LocalFolderRepository::renameItem(DeviceFile, QString, AndroidDevice) {
    notForThumbnails();
}
Task<SearchOutcome> LocalFolderRepository::search(QString, QString, bool, int, AndroidDevice,
                                                  SearchResultsHandler) {
    notForThumbnails();
}
Task<TransferOutcome> LocalFolderRepository::upload(QUrl, QString, QString, AndroidDevice,
                                                    std::optional<qint64>,
                                                    TransferProgressHandler) {
    notForThumbnails();
}
