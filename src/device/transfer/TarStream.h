// A folder's small files come down as one tar stream per batch over `adb exec-out`, where the
// phone's toybox has tar (Android 9 and later): one round trip per batch instead of adb pull's
// one or two per file. adb writes the stream into a file in the staging folder, which is then
// unpacked into the batch's folder as adb pull would have left it, so both ways share the
// checks and the moves after.
#pragma once

#include "device/transfer/ArchiveUnpacker.h"
#include "device/transfer/CopyBatches.h"

#include <QList>
#include <QString>

// Files above this go by adb pull: there a file's own round trip is small beside its bytes.
inline constexpr qint64 largestStreamedFile = 1024 * 1024;
// What one stream carries at most: a stream that fails is pulled again file by file.
inline constexpr qint64 largestStream = 32 * 1024 * 1024;

// Cuts files (each at most largestStreamedFile, relativePath below the downloaded folder) into
// batches of adb pull's kind that also keep each stream and its command small.
QList<CopyBatch> streamBatches(const QList<BatchFile>& files);

// The shell command that writes the batch's files, read from below `folder`, as a tar archive
// and then the end marker; nothing else reaches the output.
QString streamCommand(const QString& folder, const CopyBatch& batch);

// Whether the stream in the file ends with the end marker, which the phone prints only once tar
// has succeeded.
bool streamIsWhole(const QString& archivePath);

// Where the unpacker writes each file of the batch: batchFolder/name, as adb pull would.
ArchiveFiles streamedFiles(const CopyBatch& batch, const QString& batchFolder);
