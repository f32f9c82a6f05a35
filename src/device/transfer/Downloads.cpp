// Device → computer with adb pull: each file lands under a hidden temporary name next to its
// destination and is then moved into place.
#include "device/transfer/DeviceTransfers.h"

#include "async/CancelledError.h"
#include "device/commands/CommandStatus.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/transfer/ADBTransferProgressParser.h"
#include "device/transfer/CopyStep.h"
#include "device/transfer/LocalFileError.h"
#include "device/transfer/LocalItems.h"
#include "device/transfer/MonotonicProgress.h"
#include "device/transfer/RemoteItems.h"
#include "device/transfer/TransferMessages.h"
#include "device/transfer/TransferNames.h"

#include <QFileInfo>

namespace {

void verifyLocalCopy(const QString& path, qint64 expectedSize) {
    if (localFileSize(QUrl::fromLocalFile(path)) != expectedSize) {
        throw DeviceRepositoryError::commandFailed(incompleteTransferMessage());
    }
}

// A relative path from the device that would climb out of the destination folder.
bool leavesTheDestination(const QString& relativePath) {
    const QStringList components = relativePath.split(QLatin1Char('/'));
    return relativePath.startsWith(QLatin1Char('/')) || components.contains(QStringLiteral("..")) ||
           components.contains(QStringLiteral("."));
}

Task<void> removeLocalTemporaryItem(QString path) {
    removeLocalItem(path);
    co_return;
}

} // namespace

Task<void> DeviceTransfers::downloadFile(DeviceFile file, QString finalPath, DeviceShell shell,
                                         std::optional<qint64> expectedBytes, Progress progress) {
    const QString identifier = newTransferIdentifier();
    const QString parent = deletingLastPathComponent(finalPath);
    const QString workFolder = appendingPathComponent(parent, transferName(identifier));
    const QString deviceName = lastPathComponent(file.path);

    std::optional<qint64> expectedSize = expectedBytes;
    if (!expectedSize) {
        try {
            // Without a size the copy simply runs without a poller.
            if (const qint64 usage = co_await remoteDiskUsage(shell, file.path); usage > 0) {
                expectedSize = usage;
            }
        } catch (const CancelledError&) {
            throw;
        } catch (...) {
        }
    }

    auto parser = std::make_shared<ADBTransferProgressParser>(MonotonicProgress::handler(progress));
    const DeviceShell::OutputHandler feedParser = [parser](const QString& text) {
        parser->feed(text);
    };
    try {
        createLocalFolder(workFolder);
    } catch (...) {
        removeLocalItem(workFolder);
        throw;
    }
    std::optional<TaskHandle<void>> poller;
    if (expectedSize.value_or(0) >= 1) {
        poller = startSingleDownloadPoller(pollerContext(progress), workFolder, *expectedSize);
    }
    const StepWork work = [&]() -> Task<void> {
        const QStringList sources{file.path};
        checkStatus(co_await shell.pull(sources, workFolder, feedParser));
        checkCancelled();
        const QString copy = appendingPathComponent(workFolder, deviceName);
        // A pull that ends early but says it succeeded must not replace anything. The device
        // is asked again: the listing the caller holds may be older than the file.
        if (const std::optional<qint64> deviceSize = co_await remoteFileSize(shell, file.path)) {
            verifyLocalCopy(copy, *deviceSize);
        }
        replaceLocalItem(copy, finalPath, appendingPathComponent(parent, backupName(identifier)));
        removeLocalItem(workFolder);
    };
    const StepWork discard = [&]() -> Task<void> { co_await removeLocalTemporaryItem(workFolder); };
    co_await runCopyStep(std::move(poller), work, discard);
    progress->report({1.0, file.name});
}

Task<void> DeviceTransfers::downloadFolder(DeviceFile file, QString finalPath, DeviceShell shell,
                                           std::optional<qint64> expectedBytes, Progress progress) {
    const QFileInfo finalInfo(finalPath);
    if (localItemExists(finalPath) && !(finalInfo.isDir() && !finalInfo.isSymLink())) {
        if (!removeLocalItem(finalPath)) {
            throw LocalFileError(LocalFileError::Operation::remove, finalInfo.fileName());
        }
    }
    createLocalFolder(finalPath);

    QList<RemoteDirectoryEntry> entries = co_await listRemoteTree(shell, file.path);
    entries.removeIf(
        [](const RemoteDirectoryEntry& entry) { return leavesTheDestination(entry.relativePath); });
    qint64 total = 0;
    if (expectedBytes) {
        total = *expectedBytes;
    } else {
        for (const RemoteDirectoryEntry& entry : entries) {
            total += entry.isDirectory ? 0 : entry.size;
        }
    }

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
        if (localFileSize(QUrl::fromLocalFile(destination)) == entry.size) {
            done += entry.size;
            progress->report({folderFraction(done, total), fileName});
            continue;
        }

        const QString identifier = newTransferIdentifier();
        const QString temporary = appendingPathComponent(parent, partialName(fileName, identifier));
        std::optional<TaskHandle<void>> poller;
        if (entry.size >= 1 && total >= 1) {
            poller = startFolderDownloadPoller(pollerContext(progress), temporary, done, entry.size,
                                               total, fileName);
        }
        removeLocalItem(temporary);
        const StepWork work = [&]() -> Task<void> {
            const QStringList sources{entry.path};
            checkStatus(co_await shell.pull(sources, temporary));
            checkCancelled();
            verifyLocalCopy(temporary, entry.size);
            replaceLocalItem(temporary, destination,
                             appendingPathComponent(parent, backupName(identifier)));
            done += entry.size;
        };
        const StepWork discard = [&]() -> Task<void> {
            co_await removeLocalTemporaryItem(temporary);
        };
        co_await runCopyStep(std::move(poller), work, discard);
        progress->report({folderFraction(done, total), fileName});
    }
    progress->report({1.0, file.name});
}
