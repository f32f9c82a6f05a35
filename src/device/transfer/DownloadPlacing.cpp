/*
 * Walks the phone's entries against the local tree, makes missing folders, skips what conflicts or
 * is already there, and sorts the remaining files into tar-stream or pull batches. A conflict at a
 * folder leaves out everything below it. checkCopiedSizes and placeCopies each then work on one
 * batch folder, moving staged copies over their final names.
 */
#include "device/transfer/DownloadPlacing.h"

#include "async/CancelledError.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/transfer/AlreadyThere.h"
#include "device/transfer/LeftOutFolders.h"
#include "device/transfer/LocalItems.h"
#include "device/transfer/TarStream.h"
#include "device/transfer/TemporaryNames.h"

#include <QFileInfo>

namespace {

void stopWhenCancelled(const CancellationToken& cancellation) {
    if (cancellation.isCancelled()) {
        // Checked once per entry and once per file, so a long loop stops within one item of
        // cancellation.
        throw CancelledError();
    }
}

} // namespace

FolderDownloadPlan planFolderDownload(const QList<RemoteDirectoryEntry>& entries,
                                      const QSet<QString>& links, const QString& root,
                                      const CancellationToken& cancellation) {
    FolderDownloadPlan plan;
    LeftOutFolders leftOut;
    QList<BatchFile> streamable;
    QList<BatchFile> pulled;
    for (const RemoteDirectoryEntry& entry : entries) {
        stopWhenCancelled(cancellation);
        // Relies on a folder's entry coming before the entries below it.
        if (leftOut.covers(entry.relativePath)) {
            continue;
        }
        const QString destination = appendingPathComponent(root, entry.relativePath);
        const QFileInfo present(destination);
        const bool isPresent = localItemExists(destination);
        // A link to a folder does not count as a local folder, so it is treated like a file in the
        // way.
        const bool isLocalFolder = present.isDir() && !present.isSymLink();
        if (entry.isDirectory) {
            // A file where the phone has a folder stays, and the folder's whole subtree is left
            // out.
            if (isPresent && !isLocalFolder) {
                plan.notCopied.append({entry.relativePath, NotCopiedItem::Reason::fileInTheWay});
                leftOut.add(entry.relativePath);
            } else if (!isPresent) {
                createLocalFolder(destination);
                // Only folders made here take the phone's time; folders that were already there
                // keep their own.
                if (entry.modifiedAt) {
                    plan.madeFolders.append({destination, *entry.modifiedAt});
                }
            }
            continue;
        }
        const QString fileName = lastPathComponent(destination);
        if (isLocalFolder) {
            plan.notCopied.append({entry.relativePath, NotCopiedItem::Reason::folderInTheWay});
            // The skipped file's bytes still count as done, so progress can reach the total.
            plan.done += entry.size;
            continue;
        }
        // A file that is already there is counted and named for progress but never copied.
        if (present.isFile() && isAlreadyThere(entry.size, entry.modifiedAt, present.size(),
                                               modificationSeconds(present))) {
            plan.done += entry.size;
            plan.lastDone = fileName;
            ++plan.alreadyThere;
            continue;
        }
        const BatchFile copy{entry.path,       fileName,
                             entry.size,       deletingLastPathComponent(destination),
                             entry.modifiedAt, entry.relativePath};
        // Small files that were not links go into tar streams; links and larger files are pulled
        // by adb.
        const bool streams = copy.size <= largestStreamedFile && !links.contains(copy.relativePath);
        (streams ? streamable : pulled).append(copy);
        ++plan.copies;
    }
    // Both lists keep entry order, so the batches follow the phone's listing.
    plan.streamed = streamBatches(streamable);
    plan.pulled = copyBatches(pulled);
    return plan;
}

void checkCopiedSizes(const QString& batchFolder, const QList<BatchFile>& files) {
    for (const BatchFile& file : files) {
        const QUrl copy = QUrl::fromLocalFile(appendingPathComponent(batchFolder, file.name));
        // Any size mismatch fails the whole batch before a single file is placed.
        if (localFileSize(copy) != file.size) {
            throw DeviceRepositoryError::commandFailed(
                DeviceRepositoryError::Reason::incompleteTransfer);
        }
    }
}

void placeCopies(const QString& batchFolder, const QList<BatchFile>& files,
                 const CancellationToken& cancellation) {
    for (const BatchFile& file : files) {
        stopWhenCancelled(cancellation);
        const QString copy = appendingPathComponent(batchFolder, file.name);
        if (file.modifiedAt) {
            // The time is set before the move, so the final name never shows the download's own
            // time.
            setLocalModificationTime(copy, *file.modifiedAt);
        }
        // Each file gets a fresh identifier, so no two placements share a backup name.
        const QString identifier = newTransferIdentifier();
        replaceLocalItem(copy, appendingPathComponent(file.destinationFolder, file.name),
                         appendingPathComponent(file.destinationFolder, backupName(identifier)));
    }
}
