// Copies from the computer to the device with adb push: each file lands under a hidden
// temporary name and is then swapped into place on the device.
#include "device/repository/ADBDeviceRepository.h"

#include "device/repository/ADBArguments.h"
#include "device/transfer/ADBTransferProgressParser.h"
#include "async/CancelledError.h"
#include "device/repository/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/repository/LocalItems.h"
#include "device/transfer/MonotonicProgress.h"
#include "device/transfer/TransferMessages.h"
#include "device/transfer/TransferNames.h"

#include <QFileInfo>
#include <QHash>

namespace {

// Share of total done, clamped to 1, or 0 when total is below 1. For example, done 50 of 200 gives
// 0.25.
double folderFraction(qint64 done, qint64 total) {
    return total < 1 ? 0.0
                     : static_cast<double>(std::min(total, done)) / static_cast<double>(total);
}

} // namespace

// The reporter is closed after success and after failure. Any error is then rethrown unchanged.
Task<void> ADBDeviceRepository::upload(QUrl localURL, QString remoteFolder, QString name,
                                       AndroidDevice device, std::optional<qint64> expectedBytes,
                                       TransferProgressHandler progress) {
    auto reporter = std::make_shared<MonotonicProgress>(std::move(progress));
    const QString localPath = localURL.toLocalFile();
    std::exception_ptr failure;
    try {
        // An item whose attributes cannot be read is tried as a file; push then says why not.
        if (QFileInfo(localPath).isDir()) {
            co_await uploadFolder(localPath, remoteFolder, name, device, expectedBytes, reporter);
        } else {
            co_await uploadFile(localPath, remoteFolder, name, device, expectedBytes, reporter);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    reporter->close();
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// A size the device cannot report is empty, so it never equals expectedSize and counts as an
// incomplete copy.
Task<void> ADBDeviceRepository::verifyRemoteCopy(QString path, qint64 expectedSize,
                                                 AndroidDevice device) {
    const std::optional<qint64> copied = co_await remoteFileSize(path, device);
    if (copied != expectedSize) {
        throw DeviceRepositoryError::commandFailed(incompleteTransferMessage());
    }
}

// The temporary and backup names share one fresh identifier and sit in the destination folder, so
// the final swap stays within one folder.
Task<void> ADBDeviceRepository::uploadFile(QString localPath, QString remoteFolder, QString name,
                                           AndroidDevice device,
                                           std::optional<qint64> expectedBytes, Progress progress) {
    const QString identifier = newTransferIdentifier();
    const QString final = appendingPathComponent(remoteFolder, name);
    const QString temporary = appendingPathComponent(remoteFolder, transferName(identifier));
    const QString backup = appendingPathComponent(remoteFolder, backupName(identifier));
    const QUrl localURL = QUrl::fromLocalFile(localPath);
    // The caller's size wins, then the local size. An unreadable size gives 0, which starts no
    // poller.
    const qint64 expectedSize = expectedBytes.value_or(localItemSize(localURL).value_or(0));

    // Chunks of adb's output may arrive after its run has returned: the parser is shared.
    auto parser = std::make_shared<ADBTransferProgressParser>(MonotonicProgress::handler(progress));
    // Named: g++ 12 destroys the captures of a lambda written inside a co_await expression
    // twice.
    const std::function<void(const QString&)> feedParser = [parser](const QString& text) {
        parser->feed(text);
    };
    std::optional<TaskHandle<void>> poller;
    if (expectedSize >= 1) {
        poller = startSingleUploadPoller(temporary, device, expectedSize, progress);
    }
    std::exception_ptr failure;
    try {
        const Result pushed =
            co_await runner.run(ADBArguments::push(device.id, localPath, temporary), feedParser);
        checkStatus(pushed);
        checkCancelled();
        // A push that ends early but says it succeeded must not replace anything.
        if (const auto localSize = localFileSize(localURL)) {
            co_await verifyRemoteCopy(temporary, *localSize, device);
        }
        // The swap, the media scan and the final 1.0 are all inside the try, so a failing scan
        // also counts as a failed upload.
        co_await swapIntoPlace(temporary, final, backup, device);
        co_await requestMediaScan(final, device);
        progress->report({1.0, lastPathComponent(localPath)});
    } catch (...) {
        failure = std::current_exception();
    }
    // The temporary is removed only after a failure. The poller is stopped afterwards and awaited
    // before the rethrow.
    if (failure) {
        co_await removeRemoteTemporaryItem(temporary, device);
    }
    if (poller) {
        poller->cancel();
        co_await poller->result();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

Task<void> ADBDeviceRepository::uploadFolder(QString localPath, QString remoteFolder, QString name,
                                             AndroidDevice device,
                                             std::optional<qint64> expectedBytes,
                                             Progress progress) {
    const QString root = appendingPathComponent(remoteFolder, name);
    // Prepares the root folder on the device before anything is listed or pushed into it.
    co_await runCheckedShell(DeviceCommands::prepareFolder(root), device);

    const QList<LocalDirectoryEntry> entries = listLocalTree(QUrl::fromLocalFile(localPath));
    // The caller's total wins. Otherwise every local entry's size is summed.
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
    // Only cancellation escapes. Any other listing failure leaves present empty, so every file is
    // pushed again.
    try {
        present = co_await listRemoteTree(root, device);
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

    // Folders are created in listing order, and cancellation is checked before each shell command.
    for (const LocalDirectoryEntry& entry : entries) {
        if (entry.isDirectory) {
            checkCancelled();
            co_await runCheckedShell(
                DeviceCommands::createFolder(appendingPathComponent(root, entry.relativePath)),
                device);
        }
    }

    qint64 done = 0;
    for (const LocalDirectoryEntry& entry : entries) {
        if (entry.isDirectory) {
            continue;
        }
        const QString fileName = lastPathComponent(entry.relativePath);
        // On cancellation the files copied so far are still scanned before CancelledError is
        // thrown.
        if (isCurrentTaskCancelled()) {
            co_await requestMediaScan(root, device);
            throw CancelledError();
        }
        // A remote file at the same relative path with the same size is kept. For example, 40 of
        // 160 bytes already present reports 0.25.
        if (const auto found = existing.find(entry.relativePath);
            found != existing.end() && found.value() == entry.size) {
            done += entry.size;
            progress->report({folderFraction(done, total), fileName});
            continue;
        }

        const QString destination = appendingPathComponent(root, entry.relativePath);
        const QString parent = deletingLastPathComponent(destination);
        std::exception_ptr failure;
        std::optional<TaskHandle<void>> poller;
        // temporary stays empty until its name is set. A failure while creating the parent folder
        // therefore leaves nothing to remove.
        QString temporary;
        try {
            co_await runCheckedShell(DeviceCommands::createFolder(parent), device);
            const QString identifier = newTransferIdentifier();
            temporary = appendingPathComponent(parent, partialName(fileName, identifier));
            const QString backup = appendingPathComponent(parent, backupName(identifier));
            // Both sizes must be positive, because the poller divides by total.
            if (entry.size >= 1 && total >= 1) {
                poller = startFolderUploadPoller(temporary, device, done, entry.size, total,
                                                 fileName, progress);
            }
            const Result pushed = co_await runner.run(
                ADBArguments::push(device.id, entry.url.toLocalFile(), temporary));
            checkStatus(pushed);
            checkCancelled();
            // The pushed copy is checked against the local listing's size before it replaces
            // anything.
            co_await verifyRemoteCopy(temporary, entry.size, device);
            co_await swapIntoPlace(temporary, destination, backup, device);
            // done grows only after a successful swap, so a failed file adds nothing to later
            // fractions.
            done += entry.size;
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && !temporary.isEmpty()) {
            co_await removeRemoteTemporaryItem(temporary, device);
        }
        if (poller) {
            poller->cancel();
            co_await poller->result();
        }
        if (failure) {
            // What was copied so far should show up in the device's gallery all the same.
            co_await requestMediaScan(root, device);
            std::rethrow_exception(failure);
        }
        // Reports the fraction after each file, whether it was skipped earlier or copied here.
        progress->report({folderFraction(done, total), fileName});
    }

    // One scan of the whole root after the last file, and only then the final 1.0.
    co_await requestMediaScan(root, device);
    progress->report({1.0, lastPathComponent(localPath)});
}
