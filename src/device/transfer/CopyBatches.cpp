#include "device/transfer/CopyBatches.h"

#include "device/commands/ShellQuoting.h"

#include <QHash>
#include <QSet>

namespace {

// The sources of one adb run, well below the host's limit on a program's arguments.
constexpr qsizetype longestSources = 512 * 1024;

} // namespace

QList<CopyBatch> copyBatches(const QList<BatchFile>& files, BatchLimits limits) {
    QList<CopyBatch> batches;
    // The open batch: its names (case-folded), its destination folders and the lengths it has
    // used.
    QSet<QString> names;
    QSet<QString> folders;
    qsizetype commandLength = 0;
    qsizetype sourcesLength = 0;
    for (const BatchFile& file : files) {
        const QString& folder = file.destinationFolder;
        // A phone's shared storage ignores letter case: "A.jpg" and "a.jpg" would meet.
        const QString name = file.name.toCaseFolded();
        // Each name appears in a size check and a move command on the device, each
        // destination folder once in the moves.
        const qsizetype nameLength = quote(QStringLiteral("./") + file.name).toUtf8().size() + 1;
        const qsizetype folderLength =
            folders.contains(folder) ? 0 : quote(folder).toUtf8().size() + 16;
        const qsizetype sourceLength = file.source.toUtf8().size() + 1;
        if (batches.isEmpty() || batches.last().files.size() >= limits.files ||
            names.contains(name) ||
            commandLength + nameLength + folderLength > limits.namesInCommand ||
            sourcesLength + sourceLength > longestSources) {
            batches.append(CopyBatch{});
            names.clear();
            folders.clear();
            commandLength = 256;
            sourcesLength = 0;
        }
        CopyBatch& batch = batches.last();
        commandLength +=
            nameLength + (folders.contains(folder) ? 0 : quote(folder).toUtf8().size() + 16);
        sourcesLength += sourceLength;
        names.insert(name);
        folders.insert(folder);
        batch.bytes += file.size;
        batch.files.append(file);
    }
    return batches;
}

QList<std::pair<QString, QList<BatchFile>>> filesByFolder(const CopyBatch& batch) {
    QList<std::pair<QString, QList<BatchFile>>> groups;
    QHash<QString, qsizetype> indexOf;
    for (const BatchFile& file : batch.files) {
        auto found = indexOf.constFind(file.destinationFolder);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(file.destinationFolder, groups.size());
            groups.append({file.destinationFolder, {}});
        }
        groups[*found].second.append(file);
    }
    return groups;
}

std::function<void(const QString&)> completionCounter(std::shared_ptr<qsizetype> finished,
                                                      const QString& verb) {
    auto pending = std::make_shared<QString>();
    const QString words = QStringLiteral(": 1 file ") + verb;
    return [finished, pending, words](const QString& text) {
        pending->append(text);
        qsizetype end = 0;
        while ((end = pending->indexOf(QLatin1Char('\n'))) >= 0) {
            if (pending->left(end).contains(words)) {
                ++*finished;
            }
            pending->remove(0, end + 1);
        }
    };
}
