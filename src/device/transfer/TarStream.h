// A folder's small files come down as one tar stream per batch over `adb exec-out`, where the
// phone's toybox has tar (Android 9 and later): one round trip per batch instead of adb pull's
// one or two per file. The stream lands in memory and is unpacked into the batch's staging
// folder as adb pull would have left it, so both ways share the checks and the moves after.
#pragma once

#include "device/transfer/ArchiveUnpacker.h"
#include "device/transfer/CopyBatches.h"

#include <QList>
#include <QString>

// Files above this go by adb pull: there a file's own round trip is small beside its bytes,
// and a batch in memory stays small.
inline constexpr qint64 largestStreamedFile = 1024 * 1024;
// What one stream carries at most: it is held in memory, and progress moves once per batch.
inline constexpr qint64 largestStream = 8 * 1024 * 1024;

// Cuts files (each at most largestStreamedFile, relativePath below the downloaded folder) into
// batches of adb pull's kind that also keep each stream and its command small.
QList<CopyBatch> streamBatches(const QList<BatchFile>& files);

// The shell command that writes the batch's files, read from below `folder`, as a tar archive
// and then the end marker; nothing else reaches the output.
QString streamCommand(const QString& folder, const CopyBatch& batch);

// Where the unpacker writes each file of the batch: batchFolder/name, as adb pull would.
ArchiveFiles streamedFiles(const CopyBatch& batch, const QString& batchFolder);
