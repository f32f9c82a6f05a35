// Device → computer with adb pull. A single file lands in a hidden temporary folder beside its
// destination and is moved into place. A folder's files arrive in batches in a hidden staging
// folder inside the destination, checked, and moved into place: small files as one tar stream
// per batch where the phone has tar, the rest (and everything where a stream fails) by adb pull.
#include "device/transfer/DeviceTransfers.h"

#include "async/CancelledError.h"
#include "async/OffMainThread.h"
#include "device/commands/ADBArguments.h"
#include "device/commands/CommandStatus.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/transfer/ADBTransferProgressParser.h"
#include "device/transfer/AlreadyThere.h"
#include "device/transfer/CopyBatches.h"
#include "device/transfer/CopyStep.h"
#include "device/transfer/CopyVerification.h"
#include "device/transfer/ItemsInProgress.h"
#include "device/transfer/LeftOutFolders.h"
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

// A tree whose links lead to files, as those files.
struct FollowedTree {
    QList<RemoteDirectoryEntry> entries;
    QList<NotCopiedItem> notCopied;
    // The relative paths of the entries that were links: tar would pack them as links.
    QSet<QString> links;
};

// A link on the phone is copied as the file it leads to, with that file's size and time. A link
// to a folder is not followed: it could lead anywhere, even above itself; one that leads to no
// file (gone, or a device) is left out too, as adb would read a device without end.
Task<FollowedTree> followingFileLinks(DeviceShell shell, QString root, RemoteItem tree) {
    QStringList linkPaths;
    for (const RemoteDirectoryEntry& entry : tree.entries) {
        if (tree.links.contains(entry.relativePath)) {
            linkPaths.append(entry.path);
        }
    }
    QHash<QString, RemoteTarget> targets;
    if (!linkPaths.isEmpty()) {
        targets = co_await remoteLinkTargets(shell, root, linkPaths);
    }
    FollowedTree followed;
    followed.links = tree.links;
    for (RemoteDirectoryEntry entry : tree.entries) {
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
    co_return followed;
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
    RemoteItem tree = co_await listRemoteTree(shell, file.path);
    tree.entries.removeIf([](const RemoteDirectoryEntry& entry) {
        return leavesTheDestination(entry.relativePath) || liesInTemporaryItem(entry.relativePath);
    });
    FollowedTree followed = co_await followingFileLinks(shell, file.path, std::move(tree));
    const QList<RemoteDirectoryEntry>& entries = followed.entries;
    qint64 total = 0;
    if (expectedBytes) {
        total = *expectedBytes;
    } else {
        for (const RemoteDirectoryEntry& entry : entries) {
            total += entry.isDirectory ? 0 : entry.size;
        }
    }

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

    // An item of the other kind in an item's place deep in the tree stays as it is: the user
    // chose only the top folder.
    TransferOutcome outcome{.notCopied = std::move(followed.notCopied)};
    std::exception_ptr failure;
    try {
        LeftOutFolders leftOut;
        // Folders this transfer makes take the phone's times once their files are in.
        QList<std::pair<QString, double>> madeFolders;
        if (makesRoot && file.modifiedAt) {
            madeFolders.append({root, file.modifiedAt->toMSecsSinceEpoch() / 1000.0});
        }
        QList<BatchFile> copies;
        qint64 done = 0;
        for (const RemoteDirectoryEntry& entry : entries) {
            if (leftOut.covers(entry.relativePath)) {
                continue;
            }
            const QString destination = appendingPathComponent(root, entry.relativePath);
            const QFileInfo present(destination);
            const bool isPresent = localItemExists(destination);
            const bool isLocalFolder = present.isDir() && !present.isSymLink();
            if (entry.isDirectory) {
                if (isPresent && !isLocalFolder) {
                    outcome.notCopied.append(
                        {entry.relativePath, NotCopiedItem::Reason::fileInTheWay});
                    leftOut.add(entry.relativePath);
                } else if (!isPresent) {
                    createLocalFolder(destination);
                    if (entry.modifiedAt) {
                        madeFolders.append({destination, *entry.modifiedAt});
                    }
                }
                continue;
            }
            const QString fileName = lastPathComponent(destination);
            if (isLocalFolder) {
                outcome.notCopied.append(
                    {entry.relativePath, NotCopiedItem::Reason::folderInTheWay});
                done += entry.size;
                continue;
            }
            if (present.isFile() && isAlreadyThere(entry.size, entry.modifiedAt, present.size(),
                                                   modificationSeconds(present))) {
                done += entry.size;
                ++outcome.alreadyThere;
                progress->report({folderFraction(done, total), fileName});
                continue;
            }
            copies.append(BatchFile{entry.path, fileName, entry.size,
                                    deletingLastPathComponent(destination), entry.modifiedAt,
                                    entry.relativePath});
        }
        outcome.copied = copies.size();
        QList<BatchFile> streamable;
        QList<BatchFile> pulled;
        for (const BatchFile& copy : copies) {
            const bool streams =
                copy.size <= largestStreamedFile && !followed.links.contains(copy.relativePath);
            (streams ? streamable : pulled).append(copy);
        }
        const QList<CopyBatch> streamed = streamBatches(streamable);
        const QList<CopyBatch> batches = copyBatches(pulled);
        const std::optional<DigestTool> digestTool =
            co_await digestToolFor(shell, !copies.isEmpty(), outcome);
        qsizetype batchNumber = 0;
        const auto newBatchFolder = [&] {
            const QString batchFolder =
                appendingPathComponent(staging, QString::number(++batchNumber));
            createLocalFolder(batchFolder);
            return batchFolder;
        };
        // Once a stream fails (no tar, a cut or refused archive), adb pull takes over.
        bool streams = true;
        for (const CopyBatch& batch : streamed) {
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
        for (const CopyBatch& batch : batches) {
            checkCancelled();
            co_await downloadBatch(shell, batch, newBatchFolder(), done, total, progress,
                                   digestTool, outcome);
            done += batch.bytes;
            progress->report({folderFraction(done, total), batch.files.last().name});
        }
        removeLocalItem(staging);
        // Deepest first; setting a folder's time leaves its parent's as it is.
        for (auto made = madeFolders.crbegin(); made != madeFolders.crend(); ++made) {
            setLocalModificationTime(made->first, made->second);
        }
        if (replacesItem) {
            replaceLocalItem(root, finalPath,
                             appendingPathComponent(parent, backupName(identifier)));
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        removeLocalItem(replacesItem ? root : staging);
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
        const ArchiveFiles files = streamedFiles(batch, batchFolder);
        const std::function<bool()> unpack = [archive, files] {
            unpackArchive(archive, files);
            return true;
        };
        co_await OffMainThread<bool>(unpack);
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
        removeLocalItem(batchFolder);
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
    // A copy that ended early but says it succeeded must not replace anything.
    for (const BatchFile& file : batch.files) {
        verifyLocalCopy(appendingPathComponent(batchFolder, file.name), file.size);
    }
    CopyBatch placing = batch;
    if (digestTool) {
        placing = co_await verifiedPart(shell, *digestTool, batch, batchFolder, Direction::download,
                                        outcome);
    }
    for (const BatchFile& file : placing.files) {
        if (file.modifiedAt) {
            setLocalModificationTime(appendingPathComponent(batchFolder, file.name),
                                     *file.modifiedAt);
        }
    }
    for (const BatchFile& file : placing.files) {
        const QString identifier = newTransferIdentifier();
        replaceLocalItem(appendingPathComponent(batchFolder, file.name),
                         appendingPathComponent(file.destinationFolder, file.name),
                         appendingPathComponent(file.destinationFolder, backupName(identifier)));
    }
}
