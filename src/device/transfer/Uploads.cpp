// Computer → device with adb push: each file lands under a hidden temporary name and is then
// swapped into place on the device.
#include "device/transfer/DeviceTransfers.h"

#include "async/CancelledError.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/transfer/ADBTransferProgressParser.h"
#include "device/transfer/CopyStep.h"
#include "device/transfer/LocalItems.h"
#include "device/transfer/MonotonicProgress.h"
#include "device/transfer/RemoteItems.h"
#include "device/transfer/TransferMessages.h"
#include "device/transfer/TransferNames.h"

#include <QHash>

namespace {

// Compares a finished copy with its source; a short copy fails the transfer.
Task<void> verifyRemoteCopy(DeviceShell shell, QString path, qint64 expectedSize) {
    const std::optional<qint64> copied = co_await remoteFileSize(shell, path);
    if (copied != expectedSize) {
        throw DeviceRepositoryError::commandFailed(incompleteTransferMessage());
    }
}

} // namespace

Task<void> DeviceTransfers::uploadFile(QString localPath, QString remoteFolder, QString name,
                                       DeviceShell shell, std::optional<qint64> expectedBytes,
                                       Progress progress) {
    const QString identifier = newTransferIdentifier();
    const QString final = appendingPathComponent(remoteFolder, name);
    const QString temporary = appendingPathComponent(remoteFolder, transferName(identifier));
    const QString backup = appendingPathComponent(remoteFolder, backupName(identifier));
    const QUrl localURL = QUrl::fromLocalFile(localPath);
    const qint64 expectedSize = expectedBytes.value_or(localItemSize(localURL).value_or(0));

    // Chunks of adb's output may arrive after its run has returned: the parser is shared.
    auto parser = std::make_shared<ADBTransferProgressParser>(MonotonicProgress::handler(progress));
    const DeviceShell::OutputHandler feedParser = [parser](const QString& text) {
        parser->feed(text);
    };
    std::optional<TaskHandle<void>> poller;
    if (expectedSize >= 1) {
        poller = startSingleUploadPoller(pollerContext(progress), shell, temporary, expectedSize);
    }
    const StepWork work = [&]() -> Task<void> {
        const QStringList sources{localPath};
        checkStatus(co_await shell.push(sources, temporary, feedParser));
        checkCancelled();
        // A push that ends early but says it succeeded must not replace anything.
        if (const auto localSize = localFileSize(localURL)) {
            co_await verifyRemoteCopy(shell, temporary, *localSize);
        }
        co_await swapIntoPlace(shell, temporary, final, backup);
        co_await requestMediaScan(shell, final);
        progress->report({1.0, lastPathComponent(localPath)});
    };
    const StepWork discard = [&]() -> Task<void> {
        co_await removeRemoteTemporaryItem(shell, temporary);
    };
    co_await runCopyStep(std::move(poller), work, discard);
}

Task<void> DeviceTransfers::uploadFolder(QString localPath, QString remoteFolder, QString name,
                                         DeviceShell shell, std::optional<qint64> expectedBytes,
                                         Progress progress) {
    const QString root = appendingPathComponent(remoteFolder, name);
    co_await shell.runChecked(DeviceCommands::prepareFolder(root));

    const QList<LocalDirectoryEntry> entries = listLocalTree(QUrl::fromLocalFile(localPath));
    qint64 total = 0;
    if (expectedBytes) {
        total = *expectedBytes;
    } else {
        for (const LocalDirectoryEntry& entry : entries) {
            total += entry.size;
        }
    }

    // What a previous, interrupted run already copied is kept when its size matches.
    QHash<QString, qint64> existing;
    QList<RemoteDirectoryEntry> present;
    try {
        present = co_await listRemoteTree(shell, root);
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        // Without the listing nothing is skipped.
    }
    for (const RemoteDirectoryEntry& entry : present) {
        if (!entry.isDirectory) {
            existing.insert(entry.relativePath, entry.size);
        }
    }

    for (const LocalDirectoryEntry& entry : entries) {
        if (entry.isDirectory) {
            checkCancelled();
            co_await shell.runChecked(
                DeviceCommands::createFolder(appendingPathComponent(root, entry.relativePath)));
        }
    }

    qint64 done = 0;
    for (const LocalDirectoryEntry& entry : entries) {
        if (entry.isDirectory) {
            continue;
        }
        const QString fileName = lastPathComponent(entry.relativePath);
        if (isCurrentTaskCancelled()) {
            co_await requestMediaScan(shell, root);
            throw CancelledError();
        }
        if (const auto found = existing.find(entry.relativePath);
            found != existing.end() && found.value() == entry.size) {
            done += entry.size;
            progress->report({folderFraction(done, total), fileName});
            continue;
        }

        const QString destination = appendingPathComponent(root, entry.relativePath);
        const QString parent = deletingLastPathComponent(destination);
        std::exception_ptr failure;
        try {
            co_await shell.runChecked(DeviceCommands::createFolder(parent));
            const QString identifier = newTransferIdentifier();
            const QString temporary =
                appendingPathComponent(parent, partialName(fileName, identifier));
            const QString backup = appendingPathComponent(parent, backupName(identifier));
            std::optional<TaskHandle<void>> poller;
            if (entry.size >= 1 && total >= 1) {
                poller = startFolderUploadPoller(pollerContext(progress), shell, temporary, done,
                                                 entry.size, total, fileName);
            }
            const StepWork work = [&]() -> Task<void> {
                const QStringList sources{entry.url.toLocalFile()};
                checkStatus(co_await shell.push(sources, temporary));
                checkCancelled();
                co_await verifyRemoteCopy(shell, temporary, entry.size);
                co_await swapIntoPlace(shell, temporary, destination, backup);
                done += entry.size;
            };
            const StepWork discard = [&]() -> Task<void> {
                co_await removeRemoteTemporaryItem(shell, temporary);
            };
            co_await runCopyStep(std::move(poller), work, discard);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure) {
            // What was copied so far should show up in the device's gallery all the same.
            co_await requestMediaScan(shell, root);
            std::rethrow_exception(failure);
        }
        progress->report({folderFraction(done, total), fileName});
    }

    co_await requestMediaScan(shell, root);
    progress->report({1.0, lastPathComponent(localPath)});
}
