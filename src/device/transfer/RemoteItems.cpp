#include "device/transfer/RemoteItems.h"

#include "async/Spawn.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/StandardOrder.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/transfer/TransferMessages.h"

#include <QRegularExpression>

Task<std::optional<qint64>> remoteFileSize(DeviceShell shell, QString path) {
    const ADBCommandResult result = co_await shell.run(DeviceCommands::fileSize(path));
    if (result.status != 0) {
        co_return std::nullopt;
    }
    const QString output = decodedUTF8Lossy(result.outputData).trimmed();
    co_return parseDecimalInteger(output.section(QLatin1Char('\n'), 0, 0));
}

Task<qint64> remoteDiskUsage(DeviceShell shell, QString path) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const ADBCommandResult result = co_await shell.run(DeviceCommands::itemDiskUsage(path));
    if (result.status != 0) {
        co_return 0;
    }
    const QStringList pieces =
        decodedUTF8Lossy(result.outputData).split(whiteSpace, Qt::SkipEmptyParts);
    const auto kibibytes = pieces.isEmpty() ? std::nullopt : parseDecimalInteger(pieces.first());
    co_return kibibytes ? kibibytesToBytes(*kibibytes).value_or(0) : 0;
}

Task<QList<RemoteDirectoryEntry>> listRemoteTree(DeviceShell shell, QString root) {
    if (root.endsWith(QLatin1Char('/'))) {
        root.chop(1);
    }
    const ADBCommandResult result = co_await shell.runChecked(DeviceCommands::tree(root));
    QStringList lines =
        decodedUTF8Lossy(result.outputData).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.takeLast() != DeviceCommands::treeEndMarker()) {
        throw DeviceRepositoryError::commandFailed(incompleteTransferMessage());
    }
    QList<RemoteDirectoryEntry> entries;
    for (const QString& line : lines) {
        if (auto entry = parseRemoteTreeLine(line, root)) {
            entries.append(*entry);
        }
    }
    sortFoldersFirst(
        entries, [](const RemoteDirectoryEntry& entry) { return entry.relativePath; },
        [](const RemoteDirectoryEntry& entry) { return entry.isDirectory; });
    co_return entries;
}

Task<void> swapIntoPlace(DeviceShell shell, QString temporary, QString final, QString backup) {
    const ADBCommandResult result =
        co_await fresh(shell.run(DeviceCommands::swapIntoPlace(temporary, final, backup)));
    checkStatus(result);
}

Task<void> removeRemoteTemporaryItem(DeviceShell shell, QString path) {
    try {
        co_await fresh(shell.run(DeviceCommands::removeTemporaryItem(path)));
    } catch (...) {
        // Clean-up is best effort: the transfer reports the error that stopped it.
    }
}

Task<void> requestMediaScan(DeviceShell shell, QString path) {
    if (!path.startsWith(QLatin1String("/sdcard")) &&
        !path.startsWith(QLatin1String("/storage/"))) {
        co_return;
    }
    try {
        co_await fresh(shell.run(DeviceCommands::mediaScan(path)));
    } catch (...) {
        // The files are in place; the gallery merely learns about them later.
    }
}
