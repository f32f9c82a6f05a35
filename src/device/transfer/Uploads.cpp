// Computer → device with adb push. A single file lands under a hidden temporary name beside its
// destination and is checked and swapped into place by one command. A folder's files are pushed
// in batches into a hidden staging folder inside the destination, then checked and moved into
// place by one command per batch (more only when a batch's names outgrow one command), while the
// next batch is pushed.
#include "device/transfer/DeviceTransfers.h"

#include "async/CancelledError.h"
#include "async/OffMainThread.h"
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
#include "device/transfer/RemoteReplacement.h"
#include "device/transfer/TemporaryNames.h"

#include <QHash>

#include <limits>
#include <memory>

namespace {

using RemoteReplacement::Check;
using RemoteReplacement::Verdict;

// The digests the copies must have, "" for each when copies are not verified.
Task<QList<QByteArray>> sourceDigests(const std::optional<DigestTool>& tool, QStringList sources) {
    if (!tool) {
        co_return QList<QByteArray>(sources.size());
    }
    co_return co_await localDigests(tool->algorithm, sources);
}

// Each push costs a start and a drain of the link, so an upload's batches are larger than a
// download's; their placement is cut into commands of its own, so their names need not fit one.
constexpr BatchLimits uploadBatchLimits{.files = 2000,
                                        .namesInCommand = std::numeric_limits<qsizetype>::max()};

// How much of a batch has reached the phone. adb reports each file it has sent, which costs
// nothing to read; only while one file takes longer than a round is the copy measured on the
// phone. `counted` is the count of the previous round.
Task<qint64> pushedBytes(DeviceShell shell, QString batchFolder,
                         std::shared_ptr<const qsizetype> finished,
                         std::shared_ptr<qsizetype> counted, QList<qint64> bytesBefore) {
    const qsizetype count = std::min(*finished, bytesBefore.size() - 1);
    if (count != *counted) {
        *counted = count;
        co_return bytesBefore.at(count);
    }
    co_return co_await remoteFolderBytes(shell, batchFolder);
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

namespace {

// Tidying runs beside the copy; a failed transfer cuts it short rather than wait for a phone
// that may be gone.
Task<void> finishTidying(TaskHandle<void> tidying, bool transferFailed) {
    if (transferFailed) {
        tidying.cancel();
    }
    try {
        co_await tidying.result();
    } catch (...) {
        // Tidying is no reason to refuse the transfer, nor its failure's cause.
    }
}

} // namespace

Task<TransferOutcome> DeviceTransfers::uploadFile(QString localPath, QString remoteFolder,
                                                  QString name, DeviceShell shell,
                                                  std::optional<qint64> expectedBytes,
                                                  Progress progress) {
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
    // Leftovers of earlier transfers are tidied beside the copy, which is already marked in
    // progress, so that tidying costs no round trip of its own.
    const TaskHandle<void> tidying = spawn(removeRemoteLeftovers(shell, remoteFolder));
    const StepWork work = [&]() -> Task<void> {
        const QStringList sources{localPath};
        checkStatus(co_await shell.push(sources, temporary, feedParser));
        checkCancelled();
        // The swap runs alone: a connection lost in its middle cuts it where the copy is
        // complete, never between its two renames because of another command's bytes.
        if (poller) {
            poller->cancel();
            co_await poller->result();
        }
        co_await finishTidying(tidying, false);
        // A push that ends early but says it succeeded must not replace anything.
        std::optional<Check> check;
        if (const auto localSize = localFileSize(localURL)) {
            const QList<QByteArray> digests = co_await sourceDigests(digestTool, sources);
            check = Check{name, *localSize, digests.value(0)};
        }
        const QString tool = digestTool ? digestTool->command : QString();
        const QString command =
            RemoteReplacement::swapCommand(temporary, final, backup, check, tool);
        const qsizetype checks = check ? 1 : 0;
        swapping = true;
        Verdict verdict = co_await RemoteReplacement::runReplacement(shell, command, checks);
        if (verdict.kind == Verdict::Kind::digestsDiffer) {
            // Nothing was replaced: one more copy, checked once more.
            checkStatus(co_await shell.push(sources, temporary));
            verdict = co_await RemoteReplacement::runReplacement(shell, command, checks);
            if (verdict.kind == Verdict::Kind::digestsDiffer) {
                outcome = {};
                outcome.notCopied.append({name, NotCopiedItem::Reason::verificationFailed});
                swapping = false;
                const QStringList copy{temporary};
                co_await removeTemporaryItems(shell, owed_, remoteFolder, copy);
                co_return;
            }
        }
        if (verdict.kind == Verdict::Kind::sizesDiffer) {
            throw DeviceRepositoryError::commandFailedOnItem(
                DeviceRepositoryError::Reason::incompleteTransfer, name);
        }
        if (digestTool) {
            outcome.verified = 1;
        }
        mediaScans_.request(shell.device(), final);
        progress->report({1.0, lastPathComponent(localPath)});
    };
    // A swap cut off half way may have left the previous item under its backup name.
    const StepWork discard = [&]() -> Task<void> {
        if (swapping) {
            co_await RemoteReplacement::settleSwap(shell, owed_, remoteFolder, temporary, final,
                                                   backup);
        } else {
            const QStringList copy{temporary};
            co_await removeTemporaryItems(shell, owed_, remoteFolder, copy);
        }
    };
    std::exception_ptr failure;
    try {
        co_await runCopyStep(poller, work, discard);
    } catch (...) {
        failure = std::current_exception();
    }
    co_await finishTidying(tidying, failure != nullptr);
    if (failure) {
        std::rethrow_exception(failure);
    }
    co_return outcome;
}

Task<TransferOutcome> DeviceTransfers::uploadFolder(QString localPath, QString remoteFolder,
                                                    QString name, DeviceShell shell,
                                                    std::optional<qint64> expectedBytes,
                                                    Progress progress) {
    const QString deviceID = shell.device().id;
    const QString target = appendingPathComponent(remoteFolder, name);
    // Walking a large tree takes longer than a frame.
    const std::function<QList<LocalDirectoryEntry>()> walk = [localPath] {
        return listLocalTree(QUrl::fromLocalFile(localPath));
    };
    const QList<LocalDirectoryEntry> entries =
        co_await OffMainThread<QList<LocalDirectoryEntry>>(walk);
    qint64 total = 0;
    if (expectedBytes) {
        total = *expectedBytes;
    } else {
        for (const LocalDirectoryEntry& entry : entries) {
            total += entry.size;
        }
    }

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
    const QList<CopyBatch> batches = copyBatches(copies, uploadBatchLimits);
    for (qsizetype index = 0; index < batches.size(); ++index) {
        folders.append(appendingPathComponent(staging, QString::number(index + 1)));
    }

    // While one batch is checked and moved into place, the next is already on its way: the
    // link stays busy. A batch is placed only after its own push has ended, and a failure
    // waits for the placement under way, so the batches before the failed one are in place.
    std::optional<TaskHandle<void>> placing;
    const TaskHandle<void> tidying = spawn(removeRemoteLeftovers(shell, remoteFolder));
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
            co_await pushBatch(shell, batch, batchFolder, done, total, progress);
            done += batch.bytes;
            progress->report({folderFraction(done, total), batch.files.last().name});
            if (placing) {
                co_await placing->result();
            }
            // A batch pushed when the user cancelled stays in staging, which goes as a whole.
            checkCancelled();
            placing = spawn(placeBatch(shell, batch, batchFolder, digestTool, outcome));
        }
        if (placing) {
            co_await placing->result();
        }
        co_await finishTidying(tidying, false);
        co_await removeTemporaryItems(shell, owed_, root, stagingItem);
        if (replacesItem) {
            const QString backup = appendingPathComponent(remoteFolder, backupName(identifier));
            const QString command =
                RemoteReplacement::swapCommand(root, target, backup, std::nullopt, {});
            co_await RemoteReplacement::runReplacement(shell, command, 0);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    co_await finishTidying(tidying, failure != nullptr);
    if (failure) {
        if (placing) {
            try {
                co_await placing->result();
            } catch (...) {
                // The first failure is the one to report.
            }
        }
        if (replacesItem) {
            co_await RemoteReplacement::settleSwap(
                shell, owed_, remoteFolder, root, target,
                appendingPathComponent(remoteFolder, backupName(identifier)));
        } else {
            co_await removeTemporaryItems(shell, owed_, root, stagingItem);
            // What was copied so far should show up in the device's gallery all the same.
            mediaScans_.request(shell.device(), target);
        }
        std::rethrow_exception(failure);
    }
    mediaScans_.request(shell.device(), target);
    progress->report({1.0, lastPathComponent(localPath)});
    co_return outcome;
}

Task<void> DeviceTransfers::pushBatch(DeviceShell shell, const CopyBatch& batch,
                                      QString batchFolder, qint64 done, qint64 total,
                                      Progress progress) {
    QStringList sources;
    QStringList names;
    // What the files before each one add up to, and the whole batch last.
    QList<qint64> bytesBefore{0};
    for (const BatchFile& file : batch.files) {
        sources.append(file.source);
        names.append(file.name);
        bytesBefore.append(bytesBefore.last() + file.size);
    }
    auto finished = std::make_shared<qsizetype>(0);
    const DeviceShell::OutputHandler onOutput =
        completionCounter(finished, QStringLiteral("pushed"));
    std::optional<TaskHandle<void>> poller;
    if (batch.bytes >= 1 && total >= 1) {
        auto counted = std::make_shared<qsizetype>(-1);
        const BatchMeasurement measure = [shell, batchFolder, finished, counted, bytesBefore] {
            return pushedBytes(shell, batchFolder, finished, counted, bytesBefore);
        };
        const CurrentName currentName = [finished, names] {
            return names.at(std::min(*finished, names.size() - 1));
        };
        poller = startBatchPoller(pollerContext(progress), Direction::upload, measure, done,
                                  batch.bytes, total, currentName);
    }
    const StepWork work = [&]() -> Task<void> {
        checkStatus(co_await shell.push(sources, batchFolder + QLatin1Char('/'), onOutput));
    };
    // The staging folder goes as a whole when the transfer fails.
    const StepWork discard = []() -> Task<void> { co_return; };
    co_await runCopyStep(std::move(poller), work, discard);
}

Task<void> DeviceTransfers::placeBatch(DeviceShell shell, CopyBatch batch, QString batchFolder,
                                       std::optional<DigestTool> digestTool,
                                       TransferOutcome& outcome) {
    QStringList sources;
    for (const BatchFile& file : batch.files) {
        sources.append(file.source);
    }
    const QList<QByteArray> digests = co_await sourceDigests(digestTool, sources);
    QList<RemoteReplacement::Move> moves;
    for (qsizetype index = 0; index < batch.files.size(); ++index) {
        const BatchFile& file = batch.files.at(index);
        moves.append({{file.name, file.size, digests.at(index)}, file.destinationFolder});
    }
    const QString tool = digestTool ? digestTool->command : QString();
    for (const RemoteReplacement::Part& part :
         RemoteReplacement::moveCommands(batchFolder, moves, tool)) {
        const QList<BatchFile> files = batch.files.mid(part.first, part.count);
        co_await placeChecked(shell, batchFolder, files, moves.mid(part.first, part.count), tool,
                              outcome);
    }
}

Task<void> DeviceTransfers::placeChecked(DeviceShell shell, QString batchFolder,
                                         QList<BatchFile> files,
                                         QList<RemoteReplacement::Move> moves, QString tool,
                                         TransferOutcome& outcome) {
    // A copy whose digest differs is made once more; one that differs again stays out.
    QSet<QString> copiedAgain;
    while (!moves.isEmpty()) {
        QList<Check> checks;
        for (const RemoteReplacement::Move& move : moves) {
            checks.append(move.check);
        }
        // Fewer names than the part they came from: one command holds them.
        const QString command =
            RemoteReplacement::moveCommands(batchFolder, moves, tool).first().command;
        const Verdict verdict =
            co_await RemoteReplacement::runReplacement(shell, command, moves.size());
        if (verdict.kind == Verdict::Kind::placed) {
            outcome.verified += tool.isEmpty() ? 0 : moves.size();
            co_return;
        }
        if (verdict.kind == Verdict::Kind::sizesDiffer) {
            const auto shortCopy = RemoteReplacement::firstShortCopy(verdict, checks);
            throw DeviceRepositoryError::commandFailedOnItem(
                DeviceRepositoryError::Reason::incompleteTransfer,
                files.at(shortCopy.value_or(0)).relativePath);
        }
        const QList<qsizetype> differing = RemoteReplacement::differingDigests(verdict, checks);
        if (differing.isEmpty()) {
            throw DeviceRepositoryError::commandFailed(
                DeviceRepositoryError::Reason::connectionLost);
        }
        QStringList sources;
        for (auto index = differing.size() - 1; index >= 0; --index) {
            const qsizetype at = differing.at(index);
            const BatchFile& file = files.at(at);
            if (copiedAgain.contains(file.name)) {
                outcome.notCopied.append(
                    {file.relativePath, NotCopiedItem::Reason::verificationFailed});
                --outcome.copied;
                files.removeAt(at);
                moves.removeAt(at);
            } else {
                copiedAgain.insert(file.name);
                sources.prepend(file.source);
            }
        }
        if (!sources.isEmpty()) {
            checkStatus(co_await shell.push(sources, batchFolder + QLatin1Char('/')));
        }
    }
}
