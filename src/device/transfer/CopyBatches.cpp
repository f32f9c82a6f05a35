#include "device/transfer/CopyBatches.h"

#include "device/commands/DeviceCommands.h"
#include "device/commands/ShellQuoting.h"

#include <QHash>

namespace {

// Enough to keep adb busy for a good while, few enough that a failure costs little.
constexpr qsizetype largestBatch = 1000;
// The sources of one adb run, well below the host's limit on a program's arguments.
constexpr qsizetype longestSources = 512 * 1024;

} // namespace

QList<CopyBatch> copyBatches(const QList<std::pair<QString, BatchFile>>& files) {
    QList<CopyBatch> batches;
    // Per destination folder: its open batch and the lengths it has used.
    struct Open {
        qsizetype index;
        qsizetype commandLength;
        qsizetype sourcesLength;
    };
    QHash<QString, Open> open;
    for (const auto& [folder, file] : files) {
        // Each name appears in a size check and a move command on the device.
        const qsizetype nameLength = quote(QStringLiteral("./") + file.name).toUtf8().size() + 1;
        const qsizetype sourceLength = file.source.toUtf8().size() + 1;
        auto found = open.find(folder);
        if (found == open.end() || batches.at(found->index).files.size() >= largestBatch ||
            found->commandLength + nameLength > DeviceCommands::longestCommand / 2 ||
            found->sourcesLength + sourceLength > longestSources) {
            batches.append(CopyBatch{folder, {}, 0});
            const qsizetype fixed = quote(folder).toUtf8().size() + 256;
            found = open.insert(folder, Open{batches.size() - 1, fixed, 0});
        }
        CopyBatch& batch = batches[found->index];
        batch.files.append(file);
        batch.bytes += file.size;
        found->commandLength += nameLength;
        found->sourcesLength += sourceLength;
    }
    return batches;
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
