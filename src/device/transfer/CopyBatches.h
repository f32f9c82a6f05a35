// Folder transfers copy their files in batches: adb push and pull take many sources over one
// connection, so the number of adb runs grows with the batches, not with the files. A batch
// holds files of one destination folder only, so that their names are unique within it.
#pragma once

#include <QList>
#include <QString>

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

struct BatchFile {
    // The local path or device path adb copies from.
    QString source;
    QString name;
    qint64 size = 0;
};

struct CopyBatch {
    // Where the files belong, on the receiving side.
    QString destinationFolder;
    QList<BatchFile> files;
    qint64 bytes = 0;
};

// Cuts the files, given with their destination folders in transfer order, into batches that
// keep each command below adb's limits.
QList<CopyBatch> copyBatches(const QList<std::pair<QString, BatchFile>>& files);

// Counts the files adb reports finished: it prints one line per file ("a.jpg: 1 file pushed,
// 0 skipped. …"; "pulled" the other way) and no percentages into a pipe.
std::function<void(const QString&)> completionCounter(std::shared_ptr<qsizetype> finished,
                                                      const QString& verb);
