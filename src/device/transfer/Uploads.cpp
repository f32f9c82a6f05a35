// Computer → device with adb push. A single file lands under a hidden temporary name beside its
// destination and is swapped into place. A folder's files are pushed in batches into a hidden
// staging folder inside the destination, their sizes checked in one command per batch, and
// moved into place with one more.
#include "device/transfer/DeviceTransfers.h"

#include "async/CancelledError.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/transfer/ADBTransferProgressParser.h"
#include "device/transfer/AlreadyThere.h"
#include "device/transfer/CopyBatches.h"
#include "device/transfer/CopyStep.h"
#include "device/transfer/CopyVerification.h"
#include "device/transfer/ItemsInProgress.h"
#include "device/transfer/LeftOutFolders.h"
#include "device/transfer/LocalItems.h"
#include "device/transfer/MonotonicProgress.h"
#include "device/transfer/RemoteItems.h"
#include "device/transfer/TemporaryNames.h"

#include <QHash>

#include <memory>

namespace {

Task<void> verifyRemoteCopy(DeviceShell shell, QString path, qint64 expectedSize) {
    const std::optional<qint64> copied = co_await remoteFileSize(shell, path);
    if (copied != expectedSize) {
        throw DeviceRepositoryError::commandFailed(
            DeviceRepositoryError::Reason::incompleteTransfer);
    }
}

// A rename over a file replaces it in one step, so the previous file stays until the new one is
// complete.
Task<void> placeBatch(DeviceShell shell, const CopyBatch& batch, QString batchFolder) {
    QList<std::pair<QString, QStringList>> renamed;
    for (const auto& [folder, files] : filesByFolder(batch)) {
        QStringList names;
        for (const BatchFile& file : files) {
            names.append(file.name);
        }
        renamed.append({folder, names});
    }
    co_await fresh(shell.runWhole(DeviceCommands::moveIntoFolders(batchFolder, renamed)));
}

} // namespace

Task<void> DeviceTransfers::removeRemoteLeftovers(DeviceShell shell, QString folder) {
    QStringList leftovers;
    try {
        leftovers = co_await remoteLeftoversIn(shell, folder);
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        // Tidying is no reason to refuse the transfer; the copy itself tells what is wrong.
    }
    co_await removeTemporaryItems(shell, owed_, folder, leftovers);
}

Task<TransferOutcome> DeviceTransfers::uploadFile(QString localPath, QString remoteFolder,
                                                  QString name, DeviceShell shell,
                                                  std::optional<qint64> expectedBytes,
                                                  Progress progress) {
    co_await removeRemoteLeftovers(shell, remoteFolder);
    const QString identifier = newTransferIdentifier();
    const QString final = appendingPathComponent(remoteFolder, name);
    const QString temporary = appendingPathComponent(remoteFolder, transferName(identifier));
    const QString backup = appendingPathComponent(remoteFolder, backupName(identifier));
    const ItemInProgress copying(shell.device().id, temporary);
    const QUrl localURL = QUrl::fromLocalFile(localPath);
    const qint64 expectedSize = expectedBytes.value_or(localItemSize(localURL).value_or(0));

    // Chunks of adb's output may arrive after its run has returned: the parser is shared.
    auto parser = std::make_shared<ADBTransferProgressParser>(MonotonicProgress::handler(progress));
    const DeviceShell::OutputHandler feedParser = [parser](const QString& text) {
        parser->feed(text);
    };
    TransferOutcome outcome = TransferOutcome::oneCopied();
    const std::optional<DigestTool> digestTool = co_await digestToolFor(shell, true, outcome);
    std::optional<TaskHandle<void>> poller;
    if (expectedSize >= 1) {
        poller = startSingleUploadPoller(pollerContext(progress), shell, temporary, expectedSize);
    }
    bool swapping = false;
    const StepWork work = [&]() -> Task<void> {
        const QStringList sources{localPath};
        checkStatus(co_await shell.push(sources, temporary, feedParser));
        checkCancelled();
        // A push that ends early but says it succeeded must not replace anything.
        if (const auto localSize = localFileSize(localURL)) {
            co_await verifyRemoteCopy(shell, temporary, *localSize);
        }
        if (digestTool) {
            const StepWork pushAgain = [&]() -> Task<void> {
                checkStatus(co_await shell.push(sources, temporary));
            };
            const CopyPair pair{localPath, temporary};
            const bool proven = co_await isProvenCopy(shell, *digestTool, pair, pushAgain);
            if (!proven) {
                outcome = {};
                outcome.notCopied.append({name, NotCopiedItem::Reason::verificationFailed});
                const QStringList copy{temporary};
                co_await removeTemporaryItems(shell, owed_, remoteFolder, copy);
                co_return;
            }
            outcome.verified = 1;
        }
        swapping = true;
        co_await swapIntoPlace(shell, temporary, final, backup);
        co_await requestMediaScan(shell, final);
        progress->report({1.0, lastPathComponent(localPath)});
    };
    // A swap cut off half way may have left the previous item under its backup name.
    const StepWork discard = [&]() -> Task<void> {
        if (swapping) {
            co_await settleSwap(shell, owed_, remoteFolder, temporary, final, backup);
        } else {
            const QStringList copy{temporary};
            co_await removeTemporaryItems(shell, owed_, remoteFolder, copy);
        }
    };
    co_await runCopyStep(std::move(poller), work, discard);
    co_return outcome;
}

Task<TransferOutcome> DeviceTransfers::uploadFolder(QString localPath, QString remoteFolder,
                                                    QString name, DeviceShell shell,
                                                    std::optional<qint64> expectedBytes,
                                                    Progress progress) {
    const QString deviceID = shell.device().id;
    const QString target = appendingPathComponent(remoteFolder, name);
    const QList<LocalDirectoryEntry> entries = listLocalTree(QUrl::fromLocalFile(localPath));
    qint64 total = 0;
    if (expectedBytes) {
        total = *expectedBytes;
    } else {
        for (const LocalDirectoryEntry& entry : entries) {
            total += entry.size;
        }
    }

    co_await removeRemoteLeftovers(shell, remoteFolder);
    const RemoteItem present = co_await inspectRemoteItem(shell, target);
    co_await removeTemporaryItems(shell, owed_, target,
                                  leftoversAmong(present.entries, deviceID, present.deviceNow));

    // A file or link in the folder's place stays until the whole folder has arrived beside it.
    const QString identifier = newTransferIdentifier();
    const bool replacesItem = present.kind == RemoteItem::Kind::other;
    const QString root =
        replacesItem ? appendingPathComponent(remoteFolder, transferName(identifier)) : target;
    const QString staging = appendingPathComponent(root, stagingName(identifier));
    const ItemInProgress building(deviceID, root);
    const ItemInProgress gathering(deviceID, staging);
    const QStringList stagingItem{staging};

    // What a previous, interrupted run already copied is kept when its size and time match.
    QHash<QString, RemoteDirectoryEntry> existing;
    for (const RemoteDirectoryEntry& entry : present.entries) {
        if (!liesInTemporaryItem(entry.relativePath)) {
            existing.insert(entry.relativePath, entry);
        }
    }
    QStringList folders;
    if (present.kind != RemoteItem::Kind::folder) {
        folders.append(root);
    }
    // An item of the other kind in an item's place deep in the tree stays as it is: the user
    // chose only the top folder, and the phone has no Trash.
    TransferOutcome outcome;
    LeftOutFolders leftOut;
    QList<BatchFile> copies;
    qint64 done = 0;
    for (const LocalDirectoryEntry& entry : entries) {
        if (leftOut.covers(entry.relativePath)) {
            continue;
        }
        const QString destination = appendingPathComponent(root, entry.relativePath);
        const auto found = existing.constFind(entry.relativePath);
        const bool isPresent = found != existing.constEnd();
        if (entry.isDirectory) {
            if (isPresent && !found->isDirectory) {
                outcome.notCopied.append({entry.relativePath, NotCopiedItem::Reason::fileInTheWay});
                leftOut.add(entry.relativePath);
            } else if (!isPresent) {
                folders.append(destination);
            }
            continue;
        }
        const QString fileName = lastPathComponent(entry.relativePath);
        if (isPresent && found->isDirectory) {
            outcome.notCopied.append({entry.relativePath, NotCopiedItem::Reason::folderInTheWay});
            done += entry.size;
            continue;
        }
        if (isPresent &&
            isAlreadyThere(entry.size, entry.modifiedAt, found->size, found->modifiedAt)) {
            done += entry.size;
            ++outcome.alreadyThere;
            progress->report({folderFraction(done, total), fileName});
            continue;
        }
        copies.append(BatchFile{entry.url.toLocalFile(), fileName, entry.size,
                                deletingLastPathComponent(destination), std::nullopt,
                                entry.relativePath});
    }
    outcome.copied = copies.size();
    const QList<CopyBatch> batches = copyBatches(copies);
    for (qsizetype index = 0; index < batches.size(); ++index) {
        folders.append(appendingPathComponent(staging, QString::number(index + 1)));
    }

    std::exception_ptr failure;
    try {
        for (const QStringList& group : DeviceCommands::batchesWithin(folders, 64, 2)) {
            checkCancelled();
            co_await shell.runWhole(DeviceCommands::createFolders(group));
        }
        const std::optional<DigestTool> digestTool =
            co_await digestToolFor(shell, !batches.isEmpty(), outcome);
        for (qsizetype index = 0; index < batches.size(); ++index) {
            checkCancelled();
            const CopyBatch& batch = batches.at(index);
            const QString batchFolder = appendingPathComponent(staging, QString::number(index + 1));
            co_await uploadBatch(shell, batch, batchFolder, done, total, progress, digestTool,
                                 outcome);
            done += batch.bytes;
            progress->report({folderFraction(done, total), batch.files.last().name});
        }
        co_await removeTemporaryItems(shell, owed_, root, stagingItem);
        if (replacesItem) {
            co_await swapIntoPlace(shell, root, target,
                                   appendingPathComponent(remoteFolder, backupName(identifier)));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (replacesItem) {
            co_await settleSwap(shell, owed_, remoteFolder, root, target,
                                appendingPathComponent(remoteFolder, backupName(identifier)));
        } else {
            co_await removeTemporaryItems(shell, owed_, root, stagingItem);
            // What was copied so far should show up in the device's gallery all the same.
            co_await requestMediaScan(shell, target);
        }
        std::rethrow_exception(failure);
    }
    co_await requestMediaScan(shell, target);
    progress->report({1.0, lastPathComponent(localPath)});
    co_return outcome;
}

Task<void> DeviceTransfers::uploadBatch(DeviceShell shell, const CopyBatch& batch,
                                        QString batchFolder, qint64 done, qint64 total,
                                        Progress progress,
                                        const std::optional<DigestTool>& digestTool,
                                        TransferOutcome& outcome) {
    QStringList sources;
    QStringList names;
    for (const BatchFile& file : batch.files) {
        sources.append(file.source);
        names.append(file.name);
    }
    auto finished = std::make_shared<qsizetype>(0);
    const DeviceShell::OutputHandler onOutput =
        completionCounter(finished, QStringLiteral("pushed"));
    std::optional<TaskHandle<void>> poller;
    if (batch.bytes >= 1 && total >= 1) {
        const BatchMeasurement measure = [shell, batchFolder] {
            return remoteFolderBytes(shell, batchFolder);
        };
        const CurrentName currentName = [finished, names] {
            return names.at(std::min(*finished, names.size() - 1));
        };
        poller = startBatchPoller(pollerContext(progress), Direction::upload, measure, done,
                                  batch.bytes, total, currentName);
    }
    const StepWork work = [&]() -> Task<void> {
        checkStatus(co_await shell.push(sources, batchFolder + QLatin1Char('/'), onOutput));
        checkCancelled();
        // A push that ends early but says it succeeded must not replace anything.
        const QList<qint64> sizes = co_await remoteFileSizes(shell, batchFolder, names);
        for (qsizetype index = 0; index < sizes.size(); ++index) {
            if (sizes.at(index) != batch.files.at(index).size) {
                throw DeviceRepositoryError::commandFailed(
                    DeviceRepositoryError::Reason::incompleteTransfer);
            }
        }
        if (digestTool) {
            const CopyBatch verified = co_await verifiedPart(shell, *digestTool, batch, batchFolder,
                                                             Direction::upload, outcome);
            if (!verified.files.isEmpty()) {
                co_await placeBatch(shell, verified, batchFolder);
            }
        } else {
            co_await placeBatch(shell, batch, batchFolder);
        }
    };
    // The staging folder goes as a whole when the transfer fails.
    const StepWork discard = []() -> Task<void> { co_return; };
    co_await runCopyStep(std::move(poller), work, discard);
}
