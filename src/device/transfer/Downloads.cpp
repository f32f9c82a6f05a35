// Device → computer with adb pull. A single file lands in a hidden temporary folder beside its
// destination and is moved into place. A folder's files arrive in batches in a hidden staging
// folder inside the destination, checked, and moved into place: small files as one tar stream
// per batch where the phone has tar, the rest (and everything where a stream fails) by adb pull.
#include "device/transfer/DeviceTransfers.h"

#include "async/CancelledError.h"
#include "async/OffMainThread.h"
#include "async/Spawn.h"
#include "device/commands/ADBArguments.h"
#include "device/commands/CommandStatus.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/transfer/ADBTransferProgressParser.h"
#include "device/transfer/CopyBatches.h"
#include "device/transfer/CopyStep.h"
#include "device/transfer/CopyVerification.h"
#include "device/transfer/DownloadPlacing.h"
#include "device/transfer/ItemsInProgress.h"
#include "device/transfer/LocalFileError.h"
#include "device/transfer/LocalItems.h"
#include "device/transfer/MonotonicProgress.h"
#include "device/transfer/RemoteItems.h"
#include "device/transfer/TarStream.h"
#include "device/transfer/TemporaryNames.h"

#include <QFileInfo>

namespace {

void verifyLocalCopy(const QString& path, qint64 expectedSize) {
    if (localFileSize(QUrl::fromLocalFile(path)) != expectedSize) {
        throw DeviceRepositoryError::commandFailed(
            DeviceRepositoryError::Reason::incompleteTransfer);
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

template <typename T> Task<T> offMainThread(std::function<T()> work) {
    co_return co_await OffMainThread<T>(std::move(work));
}

// Work on the local disk on a pool thread, waited for to its end even when the transfer is
// cancelled meanwhile, so that nothing it does outlasts the transfer's own clean-up.
template <typename T> Task<T> onPoolToItsEnd(std::function<T()> work) {
    Task<T> running = offMainThread(std::move(work));
    co_return co_await fresh(std::move(running));
}

// Removes a local item on a pool thread: a staging folder may hold thousands of files.
Task<void> removeLocalItemOffMainThread(QString path) {
    const std::function<bool()> remove = [path] { return removeLocalItem(path); };
    co_await onPoolToItsEnd(remove);
}

// The phone's tree without what may not be copied, its links to files as those files: a link on
// the phone is copied as the file it leads to, with that file's size and time. A link to a
// folder is not followed: it could lead anywhere, even above itself; one that leads to no file
// (gone, or a device) is left out too, as adb would read a device without end.
struct FollowedTree {
    QList<RemoteDirectoryEntry> entries;
    QList<NotCopiedItem> notCopied;
};

FollowedTree followingFileLinks(const RemoteItem& tree,
                                const QHash<QString, RemoteTarget>& targets) {
    FollowedTree followed;
    for (RemoteDirectoryEntry entry : tree.entries) {
        if (leavesTheDestination(entry.relativePath) || liesInTemporaryItem(entry.relativePath)) {
            continue;
        }
        if (tree.specialFiles.contains(entry.relativePath)) {
            followed.notCopied.append({entry.relativePath, NotCopiedItem::Reason::specialFile});
            continue;
        }
        if (tree.links.contains(entry.relativePath)) {
            const auto target = targets.constFind(entry.path);
            if (target == targets.constEnd() || target->kind == RemoteTarget::Kind::other) {
                followed.notCopied.append(
                    {entry.relativePath, NotCopiedItem::Reason::linkToNoFile});
                continue;
            }
            if (target->kind == RemoteTarget::Kind::folder) {
                followed.notCopied.append(
                    {entry.relativePath, NotCopiedItem::Reason::linkToFolder});
                continue;
            }
            entry.size = target->size;
            entry.modifiedAt = target->modifiedAt;
        }
        followed.entries.append(entry);
    }
    return followed;
}

// Where the tree's links lead; asked of the phone only when there are links.
Task<QHash<QString, RemoteTarget>> linkTargets(DeviceShell shell, QString root,
                                               const RemoteItem& tree) {
    QStringList linkPaths;
    if (!tree.links.isEmpty()) {
        for (const RemoteDirectoryEntry& entry : tree.entries) {
            const QString& relative = entry.relativePath;
            if (tree.links.contains(relative) && !leavesTheDestination(relative) &&
                !liesInTemporaryItem(relative)) {
                linkPaths.append(entry.path);
            }
        }
    }
    if (linkPaths.isEmpty()) {
        co_return QHash<QString, RemoteTarget>();
    }
    co_return co_await remoteLinkTargets(shell, root, linkPaths);
}

Task<qint64> localFolderBytes(QString folder) {
    const QUrl url = QUrl::fromLocalFile(folder);
    const std::function<std::optional<qint64>()> measure = [url] { return localItemSize(url); };
    const auto measured = co_await OffMainThread<std::optional<qint64>>(measure);
    co_return measured.value_or(0);
}

} // namespace

Task<TransferOutcome> DeviceTransfers::downloadFile(DeviceFile file, QString finalPath,
                                                    DeviceShell shell,
                                                    std::optional<qint64> expectedBytes,
                                                    Progress progress) {
    const QString identifier = newTransferIdentifier();
    const QString parent = deletingLastPathComponent(finalPath);
    removeLocalLeftovers(parent);
    const QString workFolder = appendingPathComponent(parent, transferName(identifier));
    const ItemInProgress copying(QString(), workFolder);
    const QString deviceName = lastPathComponent(file.path);

    // A link is copied as the file it leads to. What cannot be examined is left to the pull,
    // which says why it fails.
    const std::optional<RemoteTarget> target = co_await remoteTarget(shell, file.path);
    if (target && target->kind != RemoteTarget::Kind::file) {
        const auto reason = target->kind == RemoteTarget::Kind::folder
                                ? NotCopiedItem::Reason::linkToFolder
                                : NotCopiedItem::Reason::linkToNoFile;
        co_return TransferOutcome{.notCopied = {{file.name, reason}}};
    }
    // Without a size the copy simply runs without a poller.
    const std::optional<qint64> expectedSize = target ? target->size : expectedBytes;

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
    TransferOutcome outcome = TransferOutcome::oneCopied();
    const std::optional<DigestTool> digestTool = co_await digestToolFor(shell, true, outcome);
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
        // is asked again: the listing the caller holds may be older than the file. A check
        // that cannot be made fails the copy.
        const std::optional<RemoteTarget> copied = co_await remoteTarget(shell, file.path);
        if (!copied || copied->kind != RemoteTarget::Kind::file) {
            throw DeviceRepositoryError::commandFailed(
                DeviceRepositoryError::Reason::incompleteTransfer);
        }
        verifyLocalCopy(copy, copied->size);
        if (digestTool) {
            const StepWork pullAgain = [&]() -> Task<void> {
                checkStatus(co_await shell.pull(sources, workFolder));
            };
            const CopyPair pair{copy, file.path};
            const bool proven = co_await isProvenCopy(shell, *digestTool, pair, pullAgain);
            if (!proven) {
                outcome = {};
                outcome.notCopied.append({file.name, NotCopiedItem::Reason::verificationFailed});
                removeLocalItem(workFolder);
                co_return;
            }
            outcome.verified = 1;
        }
        if (copied->modifiedAt) {
            setLocalModificationTime(copy, *copied->modifiedAt);
        }
        replaceLocalItem(copy, finalPath, appendingPathComponent(parent, backupName(identifier)));
        removeLocalItem(workFolder);
    };
    const StepWork discard = [&]() -> Task<void> { co_await removeLocalTemporaryItem(workFolder); };
    co_await runCopyStep(std::move(poller), work, discard);
    progress->report({1.0, file.name});
    co_return outcome;
}

Task<TransferOutcome> DeviceTransfers::downloadFolder(DeviceFile file, QString finalPath,
                                                      DeviceShell shell,
                                                      std::optional<qint64> expectedBytes,
                                                      Progress progress) {
    const QString parent = deletingLastPathComponent(finalPath);
    removeLocalLeftovers(parent);
    const RemoteItem tree = co_await listRemoteTree(shell, file.path);
    const QHash<QString, RemoteTarget> targets = co_await linkTargets(shell, file.path, tree);

    // A file or link in the folder's place stays until the whole folder has arrived beside it.
    const QString identifier = newTransferIdentifier();
    const QFileInfo finalInfo(finalPath);
    const bool replacesItem =
        localItemExists(finalPath) && !(finalInfo.isDir() && !finalInfo.isSymLink());
    const QString root =
        replacesItem ? appendingPathComponent(parent, transferName(identifier)) : finalPath;
    const QString staging = appendingPathComponent(root, stagingName(identifier));
    const ItemInProgress building(QString(), root);
    const ItemInProgress gathering(QString(), staging);
    const bool makesRoot = replacesItem || !localItemExists(root);
    createLocalFolder(root);
    removeLocalLeftovers(root);

    TransferOutcome outcome;
    qint64 total = expectedBytes.value_or(0);
    std::exception_ptr failure;
    try {
        // An item of the other kind in an item's place deep in the tree stays as it is: the
        // user chose only the top folder.
        const std::shared_ptr<CancellationToken> cancellation = currentCancellationToken();
        const std::function<std::pair<FollowedTree, FolderDownloadPlan>()> planning =
            [tree, targets, root, cancellation] {
                FollowedTree followed = followingFileLinks(tree, targets);
                FolderDownloadPlan plan =
                    planFolderDownload(followed.entries, tree.links, root, *cancellation);
                return std::pair{std::move(followed), std::move(plan)};
            };
        const std::pair<FollowedTree, FolderDownloadPlan> planned =
            co_await onPoolToItsEnd(planning);
        const FollowedTree& followed = planned.first;
        const FolderDownloadPlan& plan = planned.second;
        if (!expectedBytes) {
            for (const RemoteDirectoryEntry& entry : followed.entries) {
                total += entry.isDirectory ? 0 : entry.size;
            }
        }
        outcome.notCopied = followed.notCopied + plan.notCopied;
        outcome.alreadyThere = plan.alreadyThere;
        outcome.copied = plan.copies;
        qint64 done = plan.done;
        if (plan.alreadyThere > 0) {
            progress->report({folderFraction(done, total), plan.lastDone});
        }
        // Folders this transfer makes take the phone's times once their files are in.
        QList<std::pair<QString, double>> madeFolders = plan.madeFolders;
        if (makesRoot && file.modifiedAt) {
            madeFolders.prepend({root, file.modifiedAt->toMSecsSinceEpoch() / 1000.0});
        }
        const std::optional<DigestTool> digestTool =
            co_await digestToolFor(shell, plan.copies > 0, outcome);
        qsizetype batchNumber = 0;
        const auto newBatchFolder = [&] {
            const QString batchFolder =
                appendingPathComponent(staging, QString::number(++batchNumber));
            createLocalFolder(batchFolder);
            return batchFolder;
        };
        // Once a stream fails (no tar, a cut or refused archive), adb pull takes over.
        bool streams = true;
        for (const CopyBatch& batch : plan.streamed) {
            checkCancelled();
            const QString batchFolder = newBatchFolder();
            if (streams) {
                streams = co_await streamBatch(shell, file.path, batch, batchFolder, done, total,
                                               progress, digestTool, outcome);
            }
            if (!streams) {
                co_await downloadBatch(shell, batch, batchFolder, done, total, progress, digestTool,
                                       outcome);
            }
            done += batch.bytes;
            progress->report({folderFraction(done, total), batch.files.last().name});
        }
        for (const CopyBatch& batch : plan.pulled) {
            checkCancelled();
            co_await downloadBatch(shell, batch, newBatchFolder(), done, total, progress,
                                   digestTool, outcome);
            done += batch.bytes;
            progress->report({folderFraction(done, total), batch.files.last().name});
        }
        const std::function<bool()> finishing = [staging, madeFolders] {
            removeLocalItem(staging);
            // Deepest first; setting a folder's time leaves its parent's as it is.
            for (auto made = madeFolders.crbegin(); made != madeFolders.crend(); ++made) {
                setLocalModificationTime(made->first, made->second);
            }
            return true;
        };
        co_await onPoolToItsEnd(finishing);
        if (replacesItem) {
            replaceLocalItem(root, finalPath,
                             appendingPathComponent(parent, backupName(identifier)));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await removeLocalItemOffMainThread(replacesItem ? root : staging);
        std::rethrow_exception(failure);
    }
    progress->report({1.0, file.name});
    co_return outcome;
}

Task<void> DeviceTransfers::downloadBatch(DeviceShell shell, const CopyBatch& batch,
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
        completionCounter(finished, QStringLiteral("pulled"));
    std::optional<TaskHandle<void>> poller;
    if (batch.bytes >= 1 && total >= 1) {
        const BatchMeasurement measure = [batchFolder] { return localFolderBytes(batchFolder); };
        const CurrentName currentName = [finished, names] {
            return names.at(std::min(*finished, names.size() - 1));
        };
        poller = startBatchPoller(pollerContext(progress), Direction::download, measure, done,
                                  batch.bytes, total, currentName);
    }
    const StepWork work = [&]() -> Task<void> {
        checkStatus(co_await shell.pull(sources, batchFolder, onOutput));
        checkCancelled();
        co_await placeDownloadedBatch(shell, batch, batchFolder, digestTool, outcome);
    };
    // The staging folder goes as a whole when the transfer fails.
    const StepWork discard = []() -> Task<void> { co_return; };
    co_await runCopyStep(std::move(poller), work, discard);
}

Task<bool> DeviceTransfers::streamBatch(DeviceShell shell, QString folder, const CopyBatch& batch,
                                        QString batchFolder, qint64 done, qint64 total,
                                        Progress progress,
                                        const std::optional<DigestTool>& digestTool,
                                        TransferOutcome& outcome) {
    // Beside the batch's folder, where no name of the phone's can meet it.
    const QString archive = batchFolder + QStringLiteral(".tar");
    std::optional<TaskHandle<void>> poller;
    if (batch.bytes >= 1 && total >= 1) {
        const BatchMeasurement measure = [archive]() -> Task<qint64> {
            co_return QFileInfo(archive).size();
        };
        const CurrentName currentName = [name = batch.files.first().name] { return name; };
        poller = startBatchPoller(pollerContext(progress), Direction::download, measure, done,
                                  batch.bytes, total, currentName);
    }
    std::exception_ptr failure;
    try {
        ADBRunLimits limits;
        limits.outputFile = archive;
        const ADBCommandResult result = co_await runner_.run(
            ADBArguments::execOut(shell.device().id, streamCommand(folder, batch)), {}, limits);
        checkStatus(result);
        if (!streamIsWhole(archive)) {
            throw DeviceRepositoryError::commandFailed(
                DeviceRepositoryError::Reason::connectionLost);
        }
        // Waited for to its end: the files it writes must not outlast the batch's clean-up.
        const std::function<bool()> unpack = [archive, batch, batchFolder] {
            unpackArchive(archive, streamedFiles(batch, batchFolder));
            return true;
        };
        co_await onPoolToItsEnd(unpack);
    } catch (...) {
        failure = std::current_exception();
    }
    if (poller) {
        poller->cancel();
    }
    removeLocalItem(archive);
    if (failure) {
        if (isCancellation(failure)) {
            std::rethrow_exception(failure);
        }
        // Nothing of the stream is kept: adb pull starts the batch afresh.
        co_await removeLocalItemOffMainThread(batchFolder);
        createLocalFolder(batchFolder);
        co_return false;
    }
    co_await placeDownloadedBatch(shell, batch, batchFolder, digestTool, outcome);
    co_return true;
}

Task<void> DeviceTransfers::placeDownloadedBatch(DeviceShell shell, const CopyBatch& batch,
                                                 QString batchFolder,
                                                 const std::optional<DigestTool>& digestTool,
                                                 TransferOutcome& outcome) {
    QList<BatchFile> placing = batch.files;
    if (digestTool) {
        const std::function<bool()> checking = [batchFolder, placing] {
            checkCopiedSizes(batchFolder, placing);
            return true;
        };
        co_await onPoolToItsEnd(checking);
        const CopyBatch proven = co_await verifiedPart(shell, *digestTool, batch, batchFolder,
                                                       Direction::download, outcome);
        placing = proven.files;
    }
    // Once the user cancels, no further file is placed; the clean-up waits for the last one.
    const std::shared_ptr<CancellationToken> cancellation = currentCancellationToken();
    const bool checked = digestTool.has_value();
    const std::function<bool()> place = [batchFolder, placing, checked, cancellation] {
        if (!checked) {
            checkCopiedSizes(batchFolder, placing);
        }
        placeCopies(batchFolder, placing, *cancellation);
        return true;
    };
    co_await onPoolToItsEnd(place);
}
