// Folder transfers copy their files in batches: adb push and pull take many sources over one
// connection, so the number of adb runs grows with the batches, not with the files. adb puts
// the sources of one run side by side in one folder, so the names within a batch are unique;
// the files of a batch may belong to many folders.
#pragma once

#include "device/commands/DeviceCommands.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

struct BatchFile {
    // The local path or device path adb copies from.
    QString source;
    QString name;
    qint64 size = 0;
    // Where the file belongs, on the receiving side.
    QString destinationFolder;
    // The source's modification time in seconds since 1970, when the receiver sets it itself.
    std::optional<double> modifiedAt;
    // Relative to the transferred folder, for reports.
    QString relativePath;
};

struct CopyBatch {
    QList<BatchFile> files;
    qint64 bytes = 0;
};

// The batch's files by destination folder, in the order the folders first appear.
QList<std::pair<QString, QList<BatchFile>>> filesByFolder(const CopyBatch& batch);

// How far a batch may grow: its files, and the bytes its names and folders take in one command
// on the device.
struct BatchLimits {
    // Enough to keep adb busy for a good while, few enough that a failure costs little.
    qsizetype files = 1000;
    qsizetype namesInCommand = DeviceCommands::longestCommand / 2;
};

// Cuts the files, in transfer order, into batches within `limits` that keep each command below
// adb's limits.
QList<CopyBatch> copyBatches(const QList<BatchFile>& files, BatchLimits limits = {});

// Counts the files adb reports finished: it prints one line per file ("a.jpg: 1 file pushed,
// 0 skipped. …"; "pulled" the other way) and no percentages into a pipe.
std::function<void(const QString&)> completionCounter(std::shared_ptr<qsizetype> finished,
                                                      const QString& verb);
