/*
 * Queries the device's side for transfers: size sums and disk usage for progress, full tree
 * listings, link targets, single-path status, and this app's leftover temporary items. Answers
 * that are cut or end in an unexpected verdict fail as connectionLost instead of giving partial
 * results. Removals run through runOwed. A removal that fails is recorded in OwedCleanups, and
 * runOwedCleanups replays a device's entries in order, stopping at the first failure.
 */
#include "device/transfer/RemoteItems.h"

#include "async/CancelledError.h"
#include "async/OffMainThread.h"
#include "async/Spawn.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/StandardOrder.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/transfer/ItemsInProgress.h"
#include "device/transfer/OwedCleanups.h"
#include "device/transfer/RemoteReplacement.h"
#include "device/transfer/TemporaryNames.h"

#include <QRegularExpression>

namespace {

// A temporary item written to this recently may belong to a transfer of another window.
constexpr double quietSeconds = 60;

// Lossy decoding keeps odd bytes in file names from failing the parse; empty lines are dropped.
QStringList answerLines(const QByteArray& answer) {
    return decodedUTF8Lossy(answer).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// "1717334400.123456\n…": the device's clock on the first line, the rest after it.
std::optional<double> takeDeviceNow(QString& text) {
    // E.g. "12.5\nA" gives the clock text 12.5 and leaves "A". With no newline, nothing before it
    // is read as the clock and the text becomes empty.
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    const auto now = parseDecimalNumber(text.left(std::max<qsizetype>(end, 0)));
    text = end < 0 ? QString() : text.mid(end + 1);
    return now;
}

Task<bool> runOwed(DeviceShell shell, OwedCleanup cleanup) {
    // A plain removal unless a swap was cut: then the settle command restores the backup and
    // removes the first temporary item.
    const QString command = cleanup.backup.isEmpty()
                                ? DeviceCommands::removeItems(cleanup.removals)
                                : RemoteReplacement::settleCommand(cleanup.removals.value(0),
                                                                   cleanup.final, cleanup.backup);
    try {
        // fresh runs the command in its own task, so cancelling the caller does not cut a removal
        // half way; any error gives false.
        co_await fresh(shell.runWhole(command));
        co_return true;
    } catch (...) {
        co_return false;
    }
}

RemoteTarget::Kind targetKind(StatRecord::Kind kind) {
    if (kind == StatRecord::Kind::file) {
        return RemoteTarget::Kind::file;
    }
    return kind == StatRecord::Kind::folder ? RemoteTarget::Kind::folder
                                            : RemoteTarget::Kind::other;
}

} // namespace

Task<qint64> remoteFolderBytes(DeviceShell shell, QString folder) {
    const ADBCommandResult result = co_await shell.run(DeviceCommands::folderFileSizes(folder));
    qint64 total = 0;
    // One size per line; an unparsable line adds 0 rather than failing the sum.
    for (const QString& line : answerLines(result.outputData)) {
        total += parseDecimalInteger(line.trimmed()).value_or(0);
    }
    co_return total;
}

Task<qint64> remoteDiskUsage(DeviceShell shell, QString path) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const ADBCommandResult result = co_await shell.run(DeviceCommands::itemDiskUsage(path));
    if (result.status != 0) {
        co_return 0;
    }
    const QStringList pieces =
        decodedUTF8Lossy(result.outputData).split(whiteSpace, Qt::SkipEmptyParts);
    // The first whitespace-separated field is read as kibibytes, e.g. 12 gives 12288 bytes; an
    // unreadable field or a failed conversion gives 0.
    const auto kibibytes = pieces.isEmpty() ? std::nullopt : parseDecimalInteger(pieces.first());
    co_return kibibytes ? kibibytesToBytes(*kibibytes).value_or(0) : 0;
}

namespace {

// The tree command's answer about root.
RemoteItem remoteItemOf(const QByteArray& output, const QString& root) {
    // The clock line is taken off before the stat records are parsed.
    QString text = decodedUTF8Lossy(output);
    RemoteItem item;
    item.deviceNow = takeDeviceNow(text);
    const StatRecords records = parseStatRecords(text, root);
    const QString answer = records.rest.trimmed();
    // The text after the records is the verdict about root. other and nothing must come without
    // records, and any other or cut verdict counts as a lost connection.
    if (answer == DeviceCommands::folderAnswer()) {
        item.kind = RemoteItem::Kind::folder;
    } else if (answer == DeviceCommands::otherItemAnswer() && records.records.isEmpty()) {
        item.kind = RemoteItem::Kind::other;
    } else if (answer == DeviceCommands::nothingAnswer() && records.records.isEmpty()) {
        item.kind = RemoteItem::Kind::nothing;
    } else {
        throw DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost);
    }
    for (const StatRecord& record : records.records) {
        // Entries treeEntryOf rejects are skipped; links and special files stay in entries and are
        // also noted by relative path.
        if (auto entry = treeEntryOf(record, root)) {
            if (record.kind() == StatRecord::Kind::link) {
                item.links.insert(entry->relativePath);
            } else if (record.kind() == StatRecord::Kind::other) {
                item.specialFiles.insert(entry->relativePath);
            }
            item.entries.append(*entry);
        }
    }
    sortFoldersFirst(
        item.entries, [](const RemoteDirectoryEntry& entry) { return entry.relativePath; },
        [](const RemoteDirectoryEntry& entry) { return entry.isDirectory; });
    return item;
}

} // namespace

Task<RemoteItem> inspectRemoteItem(DeviceShell shell, QString root) {
    // A trailing slash goes so relative paths come out alike; "/" itself is kept.
    if (root.size() > 1 && root.endsWith(QLatin1Char('/'))) {
        root.chop(1);
    }
    const QByteArray output = co_await shell.runWhole(DeviceCommands::tree(root));
    // Reading and sorting the records of ten thousand items takes longer than a frame.
    const std::function<RemoteItem()> reading = [output, root] {
        return remoteItemOf(output, root);
    };
    co_return co_await OffMainThread<RemoteItem>(reading);
}

Task<RemoteItem> listRemoteTree(DeviceShell shell, QString root) {
    RemoteItem item = co_await inspectRemoteItem(shell, root);
    if (item.kind != RemoteItem::Kind::folder) {
        throw DeviceRepositoryError::commandFailedOnItem(DeviceRepositoryError::Reason::notAFolder,
                                                         lastPathComponent(root));
    }
    co_return item;
}

Task<QHash<QString, RemoteTarget>> remoteLinkTargets(DeviceShell shell, QString root,
                                                     QStringList paths) {
    // The command's length with no paths, the part each batch shares, passed to batchesWithin.
    const qsizetype fixedLength = DeviceCommands::linkTargets({}).size();
    QHash<QString, RemoteTarget> targets;
    for (const QStringList& group : DeviceCommands::batchesWithin(paths, fixedLength)) {
        const QString text =
            decodedUTF8Lossy(co_await shell.runWhole(DeviceCommands::linkTargets(group)));
        const StatRecords records = parseStatRecords(text, root);
        // Leftover text means a cut or garbled answer, so the whole lookup fails.
        if (!records.rest.isEmpty()) {
            throw DeviceRepositoryError::commandFailed(
                DeviceRepositoryError::Reason::connectionLost);
        }
        for (const StatRecord& record : records.records) {
            const auto size = parseDecimalInteger(record.size);
            // Records whose size does not parse, or whose path this group did not ask for, are
            // left out.
            if (size && group.contains(record.path)) {
                targets.insert(record.path, {targetKind(record.kind()), *size,
                                             parseDecimalNumber(record.modifiedAt)});
            }
        }
    }
    co_return targets;
}

Task<std::optional<RemoteTarget>> remoteTarget(DeviceShell shell, QString path) {
    const ADBCommandResult result =
        co_await shell.run(DeviceCommands::withEndMarker(DeviceCommands::fileStatus(path)));
    if (result.status != 0) {
        co_return std::nullopt;
    }
    const QString answer = decodedUTF8Lossy(wholeAnswer(result));
    // Expects three |-separated fields: size, mode and modified time. Another count or a bad size
    // means a cut answer.
    const QStringList fields = answer.trimmed().split(QLatin1Char('|'));
    const auto size = parseDecimalInteger(fields.value(0));
    if (fields.size() != 3 || !size) {
        throw DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost);
    }
    co_return RemoteTarget{targetKind(kindOfMode(fields.at(1))), *size,
                           parseDecimalNumber(fields.at(2))};
}

QStringList leftoversAmong(const QList<RemoteDirectoryEntry>& entries, const QString& deviceID,
                           std::optional<double> deviceNow) {
    QStringList leftovers;
    for (const RemoteDirectoryEntry& entry : entries) {
        // Inside a leftover that goes anyway, or inside something else's.
        if (liesInTemporaryItem(deletingLastPathComponent(entry.relativePath))) {
            continue;
        }
        // Quiet needs both clocks and an entry older than 60 seconds by the device's clock: with
        // now 1000, modified 930 is quiet and 950 is not. Without either clock nothing is a
        // leftover.
        const bool quiet =
            deviceNow && entry.modifiedAt && *entry.modifiedAt < *deviceNow - quietSeconds;
        if (quiet && isRemovableTemporaryName(lastPathComponent(entry.path)) &&
            !ItemInProgress::isInProgress(deviceID, entry.path)) {
            leftovers.append(entry.path);
        }
    }
    return leftovers;
}

Task<QStringList> remoteLeftoversIn(DeviceShell shell, QString folder) {
    QString text =
        decodedUTF8Lossy(co_await shell.runWhole(DeviceCommands::temporaryItems(folder)));
    const std::optional<double> now = takeDeviceNow(text);
    const StatRecords records = parseStatRecords(text, folder);
    // A cut answer fails instead of giving too few leftovers.
    if (!records.rest.isEmpty()) {
        throw DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost);
    }
    QList<RemoteDirectoryEntry> entries;
    for (const StatRecord& record : records.records) {
        if (auto entry = treeEntryOf(record, folder)) {
            entries.append(*entry);
        }
    }
    co_return leftoversAmong(entries, shell.device().id, now);
}

bool liesInTemporaryItem(const QString& relativePath) {
    // Each path component is tested, not only the last.
    for (const QString& component : relativePath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (isTemporaryName(component)) {
            return true;
        }
    }
    return false;
}

Task<void> removeTemporaryItems(DeviceShell shell, OwedCleanups& owed, QString folder,
                                QStringList paths) {
    // Nothing to remove: no command runs and nothing is owed.
    if (paths.isEmpty()) {
        co_return;
    }
    // No final or backup, so a replay runs a plain removal.
    OwedCleanup cleanup{shell.device().id, folder, paths, {}, {}};
    if (!co_await runOwed(shell, cleanup)) {
        owed.add(std::move(cleanup));
    }
}

Task<void> runOwedCleanups(DeviceShell shell, OwedCleanups& owed) {
    // owedBy returns a copy, so settling inside the loop does not disturb the iteration.
    for (const OwedCleanup& cleanup : owed.owedBy(shell.device().id)) {
        if (!co_await runOwed(shell, cleanup)) {
            // The device is away: the rest waits for the next time as well.
            co_return;
        }
        // Settled only after its command succeeded.
        owed.settle(cleanup);
    }
}
