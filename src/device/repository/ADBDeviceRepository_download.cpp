// Copies from the device to the computer with adb pull: each file lands under a hidden
// temporary name next to its destination and is then moved into place.
#include "device/repository/ADBDeviceRepository.h"

#include "device/repository/ADBArguments.h"
#include "device/transfer/ADBTransferProgressParser.h"
#include "async/CancelledError.h"
#include "device/repository/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/repository/LocalFileError.h"
#include "device/repository/LocalItems.h"
#include "device/transfer/MonotonicProgress.h"
#include "device/transfer/TransferMessages.h"
#include "device/transfer/TransferNames.h"

#include <QFileInfo>

namespace {

// Gives the share of the total already copied, with done clamped to total so the result never
// passes 1. A total below 1 gives 0 instead of dividing by zero. For example, done 30 of 120 gives
// 0.25, and done 150 of 100 gives 1.0.
double folderFraction(qint64 done, qint64 total) {
    return total < 1 ? 0.0
                     : static_cast<double>(std::min(total, done)) / static_cast<double>(total);
}

// A copy that cannot be measured gives an empty optional, which also differs from the expected
// size. So a missing file fails the same way as a short one.
void verifyLocalCopy(const QString& path, qint64 expectedSize) {
    if (localFileSize(QUrl::fromLocalFile(path)) != expectedSize) {
        throw DeviceRepositoryError::commandFailed(incompleteTransferMessage());
    }
}

// A relative path from the device that would climb out of the destination folder.
bool leavesTheDestination(const QString& relativePath) {
    // Rejects absolute paths and any "." or ".." component. For example, "a/../../etc" is
    // rejected, while "photos/x.jpg" passes.
    const QStringList components = relativePath.split(QLatin1Char('/'));
    return relativePath.startsWith(QLatin1Char('/')) || components.contains(QStringLiteral("..")) ||
           components.contains(QStringLiteral("."));
}

} // namespace

// Chooses the folder or the single-file path from the device entry. Both share one
// MonotonicProgress, so their reports go through the same handler.
Task<void> ADBDeviceRepository::download(DeviceFile file, DownloadDestination destination,
                                         QString name, AndroidDevice device,
                                         std::optional<qint64> expectedBytes,
                                         TransferProgressHandler progress) {
    auto reporter = std::make_shared<MonotonicProgress>(std::move(progress));
    // For an item destination, the URL is the target itself. Otherwise the URL is a folder and the
    // name is appended to it.
    const QString finalPath = destination.kind() == DownloadDestination::Kind::item
                                  ? destination.url().toLocalFile()
                                  : appendingPathComponent(destination.url().toLocalFile(), name);
    // The exception is held rather than rethrown at once, so the reporter is closed whether or not
    // the copy failed.
    std::exception_ptr failure;
    try {
        if (file.isDirectory) {
            co_await downloadFolder(file, finalPath, device, expectedBytes, reporter);
        } else {
            co_await downloadFile(file, finalPath, device, expectedBytes, reporter);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    reporter->close();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Pulls into a hidden work folder in the destination's parent, named from a fresh identifier. The
// pulled file appears there under its device name before being moved over finalPath.
Task<void> ADBDeviceRepository::downloadFile(DeviceFile file, QString finalPath,
                                             AndroidDevice device,
                                             std::optional<qint64> expectedBytes,
                                             Progress progress) {
    const QString identifier = newTransferIdentifier();
    const QString parent = deletingLastPathComponent(finalPath);
    const QString workFolder = appendingPathComponent(parent, transferName(identifier));
    const QString deviceName = lastPathComponent(file.path);

    // When the caller gave no size, the device is asked. Only cancellation propagates: any other
    // failure leaves the size empty and the copy runs without a poller.
    std::optional<qint64> expectedSize = expectedBytes;
    if (!expectedSize) {
        try {
            expectedSize = co_await totalSize(QList<DeviceFile>(1, file), device);
        } catch (const CancelledError&) {
            throw;
        } catch (...) {
            // Without a size the copy simply runs without a poller.
        }
    }

    // Progress text that adb prints is parsed into reports through the monotonic handler. The
    // parser is shared, so each copy of feedParser keeps it alive.
    auto parser = std::make_shared<ADBTransferProgressParser>(MonotonicProgress::handler(progress));
    // Named: g++ 12 destroys the captures of a lambda written inside a co_await expression
    // twice.
    const std::function<void(const QString&)> feedParser = [parser](const QString& text) {
        parser->feed(text);
    };
    // A partly created work folder is removed before the failure is passed on.
    try {
        createLocalFolder(workFolder);
    } catch (...) {
        removeLocalItem(workFolder);
        throw;
    }
    std::optional<TaskHandle<void>> poller;
    // A poller needs a positive size because its fraction divides by it. An unknown size counts as
    // 0 here and starts none.
    if (expectedSize.value_or(0) >= 1) {
        poller = startSingleDownloadPoller(workFolder, *expectedSize, progress);
    }
    std::exception_ptr failure;
    try {
        const Result pulled =
            co_await runner.run(ADBArguments::pull(device.id, file.path, workFolder), feedParser);
        // The status is checked first, then cancellation. A cancel that arrives during the pull
        // therefore stops the copy before anything is replaced.
        checkStatus(pulled);
        checkCancelled();
        const QString copy = appendingPathComponent(workFolder, deviceName);
        // A pull that ends early but says it succeeded must not replace anything. The device
        // is asked again: the listing the caller holds may be older than the file.
        const std::optional<qint64> deviceSize = co_await remoteFileSize(file.path, device);
        // When the device cannot report a size, the copy is kept without this check.
        if (deviceSize) {
            verifyLocalCopy(copy, *deviceSize);
        }
        // The existing item is moved to a backup name in the same parent while the copy takes its
        // place.
        replaceLocalItem(copy, finalPath, appendingPathComponent(parent, backupName(identifier)));
    } catch (...) {
        failure = std::current_exception();
    }
    // The work folder is removed after both success and failure.
    removeLocalItem(workFolder);
    // The poller is stopped and awaited before the error is rethrown or the final 1.0 is sent, so
    // none of its rounds runs after this method ends.
    if (poller) {
        poller->cancel();
        co_await poller->result();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    progress->report({1.0, file.name});
}

Task<void> ADBDeviceRepository::downloadFolder(DeviceFile file, QString finalPath,
                                               AndroidDevice device,
                                               std::optional<qint64> expectedBytes,
                                               Progress progress) {
    const QFileInfo finalInfo(finalPath);
    // A file or symbolic link at finalPath is removed so that a real folder can be made there. An
    // existing real folder is kept, so files already in it can be skipped below.
    if (localItemExists(finalPath) && !(finalInfo.isDir() && !finalInfo.isSymLink())) {
        if (!removeLocalItem(finalPath)) {
            throw LocalFileError(LocalFileError::Operation::remove, finalInfo.fileName());
        }
    }
    createLocalFolder(finalPath);

    // Entries that would climb out of finalPath are dropped before they are counted or copied.
    QList<RemoteDirectoryEntry> entries = co_await listRemoteTree(file.path, device);
    entries.removeIf(
        [](const RemoteDirectoryEntry& entry) { return leavesTheDestination(entry.relativePath); });
    // The caller's total wins. Otherwise file sizes are summed and folders add nothing.
    qint64 total = 0;
    if (expectedBytes) {
        total = *expectedBytes;
    } else {
        for (const RemoteDirectoryEntry& entry : entries) {
            total += entry.isDirectory ? 0 : entry.size;
        }
    }

    // All folders are created first, so empty ones exist even though no file lands in them.
    for (const RemoteDirectoryEntry& entry : entries) {
        if (entry.isDirectory) {
            createLocalFolder(appendingPathComponent(finalPath, entry.relativePath));
        }
    }

    qint64 done = 0;
    for (const RemoteDirectoryEntry& entry : entries) {
        if (entry.isDirectory) {
            continue;
        }
        checkCancelled();
        const QString destination = appendingPathComponent(finalPath, entry.relativePath);
        const QString parent = deletingLastPathComponent(destination);
        const QString fileName = lastPathComponent(destination);
        createLocalFolder(parent);
        // A local file that already has the entry's size is taken as copied and counted as done.
        // For example, skipping 100 of 300 bytes reports 0.333.
        if (localFileSize(QUrl::fromLocalFile(destination)) == entry.size) {
            done += entry.size;
            progress->report({folderFraction(done, total), fileName});
            continue;
        }

        const QString identifier = newTransferIdentifier();
        const QString temporary = appendingPathComponent(parent, partialName(fileName, identifier));
        std::optional<TaskHandle<void>> poller;
        // Both sizes must be positive, since the poller's fraction divides by total.
        if (entry.size >= 1 && total >= 1) {
            poller =
                startFolderDownloadPoller(temporary, done, entry.size, total, fileName, progress);
        }
        // Clears anything already at the temporary path so that the pull writes a fresh file.
        removeLocalItem(temporary);
        std::exception_ptr failure;
        try {
            const Result pulled =
                co_await runner.run(ADBArguments::pull(device.id, entry.path, temporary));
            checkStatus(pulled);
            checkCancelled();
            // The check uses the size from the tree listing, which was read just before.
            verifyLocalCopy(temporary, entry.size);
            replaceLocalItem(temporary, destination,
                             appendingPathComponent(parent, backupName(identifier)));
            // done grows only after the file is in place, so a failed file adds nothing to later
            // fractions.
            done += entry.size;
        } catch (...) {
            failure = std::current_exception();
        }
        // On success the temporary has already been moved into place, so it is removed only when
        // something failed.
        if (failure) {
            removeLocalItem(temporary);
        }
        if (poller) {
            poller->cancel();
            co_await poller->result();
        }
        if (failure) {
            std::rethrow_exception(failure);
        }
        progress->report({folderFraction(done, total), fileName});
    }
    progress->report({1.0, file.name});
}
