// Listing, sizes, file heads and ranges, and creating, deleting and renaming items on the device.
// Every answer that decides something is read only when whole (see DeviceShell::runWhole).
#include "device/repository/ADBDeviceRepository.h"

#include "async/OffMainThread.h"
#include "device/commands/ADBArguments.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/StandardOrder.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"

#include <QRegularExpression>

namespace {

bool answersYes(const QByteArray& answer) {
    return decodedUTF8Lossy(answer).trimmed() == DeviceCommands::yesAnswer();
}

// A folder of 100,000 entries lists in seconds; a phone that stopped answering never does.
const ADBRunLimits listingLimits{.duration = std::chrono::minutes(2)};

// The head and the marker, and no more; in the time a slow Wi-Fi link (256 KiB/s) needs.
ADBRunLimits filePrefixLimits(qint64 maxBytes, qint64 markerBytes) {
    return {.outputBytes = maxBytes + markerBytes,
            .duration = questionTimeLimit + std::chrono::seconds(maxBytes / (256 * 1024))};
}

} // namespace

Task<bool> ADBDeviceRepository::directoryExists(QString path, AndroidDevice device) {
    const DeviceShell shell = co_await shellFor(device);
    co_return answersYes(
        co_await shell.runWhole(DeviceCommands::directoryExists(path), questionLimits));
}

Task<QList<DeviceFile>> ADBDeviceRepository::listFiles(QString path, AndroidDevice device) {
    const DeviceShell shell = co_await shellFor(device);
    // Temporary items a failed transfer could not remove should not show up here.
    co_await transfers_.settleOwedCleanups(device);
    if (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    const QByteArray answer = co_await shell.runWhole(DeviceCommands::listing(path), listingLimits);
    // Reading and collating tens of thousands of entries takes longer than a frame.
    auto read = [answer, path]() -> std::optional<QList<DeviceFile>> {
        const StatRecords records = parseStatRecords(decodedUTF8Lossy(answer), path);
        if (!records.rest.isEmpty()) {
            return std::nullopt;
        }
        QList<DeviceFile> entries;
        for (const StatRecord& record : records.records) {
            if (const auto file = deviceFileOf(record)) {
                entries.append(*file);
            }
        }
        sortFoldersFirst(
            entries, [](const DeviceFile& file) { return file.name; },
            [](const DeviceFile& file) { return file.isDirectory; });
        return entries;
    };
    const std::optional<QList<DeviceFile>> files =
        co_await OffMainThread<std::optional<QList<DeviceFile>>>(read);
    if (!files) {
        throw DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost);
    }
    co_return *files;
}

Task<std::optional<qint64>> ADBDeviceRepository::totalSize(QList<DeviceFile> files,
                                                           AndroidDevice device) {
    if (files.isEmpty()) {
        co_return 0;
    }
    const DeviceShell shell = co_await shellFor(device);
    QStringList paths;
    for (const DeviceFile& file : files) {
        paths.append(file.path);
    }
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    qint64 kibibytes = 0;
    bool measured = false;
    // A large selection is measured in several commands, each within adb's limit.
    for (const QStringList& group : DeviceCommands::batchesWithin(paths, 64)) {
        const Result result =
            co_await shell.run(DeviceCommands::withEndMarker(DeviceCommands::diskUsage(group)));
        // A path that vanished meanwhile makes du fail: the total is then unknown, not an
        // error; so is a cut answer.
        if (result.status != 0 ||
            !result.outputData.endsWith(DeviceCommands::endMarker().toUtf8() + '\n')) {
            co_return std::nullopt;
        }
        for (const QString& line :
             decodedUTF8Lossy(result.outputData).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString first = line.split(whiteSpace, Qt::SkipEmptyParts).value(0);
            if (const auto value = parseDecimalInteger(first)) {
                if (__builtin_add_overflow(kibibytes, *value, &kibibytes)) {
                    co_return std::nullopt;
                }
                measured = true;
            }
        }
    }
    co_return measured ? kibibytesToBytes(kibibytes) : std::nullopt;
}

Task<std::optional<qint64>> ADBDeviceRepository::availableSpace(QString path,
                                                                AndroidDevice device) {
    const DeviceShell shell = co_await shellFor(device);
    const QByteArray answer =
        co_await shell.runWhole(DeviceCommands::freeSpace(path), questionLimits);
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList pieces = decodedUTF8Lossy(answer).split(whiteSpace, Qt::SkipEmptyParts);
    if (pieces.size() < 4) {
        co_return std::nullopt;
    }
    const auto kibibytes = parseDecimalInteger(pieces.at(3));
    co_return kibibytes ? kibibytesToBytes(*kibibytes) : std::nullopt;
}

Task<QByteArray> ADBDeviceRepository::readFilePrefix(DeviceFile file, qint64 maxBytes,
                                                     AndroidDevice device) {
    if (file.isDirectory || maxBytes <= 0) {
        co_return QByteArray();
    }
    co_return co_await readFileBytes(file, DeviceCommands::filePrefix(maxBytes, file.path),
                                     maxBytes, device);
}

Task<QByteArray> ADBDeviceRepository::readFileRange(DeviceFile file, qint64 offset, qint64 maxBytes,
                                                    AndroidDevice device) {
    if (file.isDirectory || maxBytes <= 0 || offset < 0) {
        co_return QByteArray();
    }
    co_return co_await readFileBytes(file, DeviceCommands::fileRange(offset, maxBytes, file.path),
                                     maxBytes, device);
}

Task<QByteArray> ADBDeviceRepository::readFileBytes(DeviceFile file, QString command,
                                                    qint64 maxBytes, AndroidDevice device) {
    const DeviceShell shell = co_await shellFor(device);
    // exec-out hands over the bytes as they are, where a shell on an older device would
    // translate line ends; but it reports no exit status of the device's command, and a cut
    // connection simply ends the bytes. The marker after them tells a whole answer.
    const QByteArray marker = DeviceCommands::endMarker().toUtf8() + '\n';
    const ADBRunLimits limits = filePrefixLimits(maxBytes, marker.size());
    const Result result =
        co_await runner_.run(ADBArguments::execOut(device.id, command), {}, limits);
    checkStatus(result);
    if (result.outputData.endsWith(marker)) {
        co_return result.outputData.left(result.outputData.size() - marker.size());
    }
    // The file could not be read, or the connection broke off: only the shell can tell.
    co_await shell.runChecked(DeviceCommands::readableFile(file.path));
    throw DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost);
}

Task<void> ADBDeviceRepository::createFolder(QString name, QString parentPath,
                                             AndroidDevice device) {
    const DeviceShell shell = co_await shellFor(device);
    const QStringList folder{appendingPathComponent(parentPath, name)};
    co_await shell.runWhole(DeviceCommands::createFolders(folder));
}

Task<void> ADBDeviceRepository::deleteItem(DeviceFile file, AndroidDevice device) {
    const DeviceShell shell = co_await shellFor(device);
    co_await shell.runWhole(DeviceCommands::remove(file.path, file.isDirectory));
}

Task<void> ADBDeviceRepository::renameItem(DeviceFile file, QString newName, AndroidDevice device) {
    // A "/" would move the item into another folder rather than rename it.
    if (!isValidName(newName)) {
        throw DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::invalidName);
    }
    const DeviceShell shell = co_await shellFor(device);
    const QString newPath = appendingPathComponent(deletingLastPathComponent(file.path), newName);
    if (answersYes(co_await shell.runWhole(DeviceCommands::itemExists(newPath), questionLimits))) {
        throw DeviceRepositoryError::itemAlreadyExists();
    }
    co_await shell.runWhole(DeviceCommands::move(file.path, newPath));
}
