// The computer's side of a folder download, as blocking work for a pool thread: comparing the
// phone's tree with what is already here, and putting a batch's copies in place. Ten thousand
// files take far longer than a frame, so none of this runs on the main thread.
#pragma once

#include "async/CancellationToken.h"
#include "device/commands/StatLineParser.h"
#include "device/model/TransferOutcome.h"
#include "device/transfer/CopyBatches.h"

#include <QList>
#include <QSet>
#include <QString>

#include <utility>

struct FolderDownloadPlan {
    // Small files that come as tar streams, and the rest, for adb pull; each in batches.
    QList<CopyBatch> streamed;
    QList<CopyBatch> pulled;
    qsizetype copies = 0;
    QList<NotCopiedItem> notCopied;
    qsizetype alreadyThere = 0;
    // The bytes of the files already there or left out, and the last such file's name.
    qint64 done = 0;
    QString lastDone;
    // The folders the plan made, with the phone's times in seconds since 1970, parents first.
    QList<std::pair<QString, double>> madeFolders;
};

// Compares the phone's entries (links already followed; `links` names those that were links,
// which never go into a tar stream) with what lies below `root`, makes the folders that are
// missing and cuts the files to copy into batches. An entry of the other kind in an entry's
// place stays as it is. Ends with CancelledError once `cancellation` is set.
FolderDownloadPlan planFolderDownload(const QList<RemoteDirectoryEntry>& entries,
                                      const QSet<QString>& links, const QString& root,
                                      const CancellationToken& cancellation);

// Throws incompleteTransfer when a copy in batchFolder has another size than its source: a copy
// that ended early but says it succeeded must not replace anything.
void checkCopiedSizes(const QString& batchFolder, const QList<BatchFile>& files);

// Gives each copy in batchFolder its source's time and moves it over its final name, the
// previous item waiting under a backup name meanwhile. Once `cancellation` is set it places no
// further file and ends with CancelledError: each file is placed whole or not at all.
void placeCopies(const QString& batchFolder, const QList<BatchFile>& files,
                 const CancellationToken& cancellation);
