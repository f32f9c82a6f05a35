/*
 * Implements every repository call with canned answers that return at once through co_return,
 * without starting any process. Folder listings come from mockEntries, which builds the same six
 * entries under whatever path is asked. A listing of ".../DCIM" therefore holds another DCIM, so
 * the folders form an endless tree. search walks that tree breadth-first down to a fixed depth.
 * The transfer calls send one finished progress report and then return. The mutating calls change
 * nothing, so later listings look exactly the same.
 */
#include "device/mock/MockDeviceRepository.h"

#include "device/model/DevicePath.h"
#include "device/model/SearchPattern.h"

namespace {

const QString mockModel = QStringLiteral("Pixel 9 Pro");
// fetchDeviceInfo reports this value as free storage, and availableSpace reports it for any path,
// so the two always agree.
constexpr qint64 mockFreeStorage = 68'719'476'736;
// What a mock folder without a size counts for in a total.
constexpr qint64 mockFolderSize = 2'400'000'000;

// The path joins folder and name with one slash, e.g. folder "/sdcard" and name "DCIM" give
// "/sdcard/DCIM". The entry is dated secondsAgo before now.
DeviceFile mockEntry(const QString& folder, const QString& name, bool isDirectory,
                     std::optional<qint64> size, qint64 secondsAgo, const QDateTime& now) {
    return {name, folder + QLatin1Char('/') + name, isDirectory, size, now.addSecs(-secondsAgo)};
}

// Every mock folder holds the same entries.
QList<DeviceFile> mockEntries(const QString& path) {
    // One timestamp is taken per listing, so all six entries are dated against the same instant.
    // Their ages stay fixed while their absolute dates move forward with each call.
    const QDateTime now = QDateTime::currentDateTime();
    constexpr qint64 hour = 3600;
    return QList<DeviceFile>{
        mockEntry(path, QStringLiteral("DCIM"), true, std::nullopt, hour, now),
        mockEntry(path, QStringLiteral("Download"), true, std::nullopt, 24 * hour, now),
        mockEntry(path, QStringLiteral("Documents"), true, std::nullopt, 48 * hour, now),
        mockEntry(path, QStringLiteral("holiday.jpg"), false, 3'842'100, 2 * hour, now),
        mockEntry(path, QStringLiteral("presentation.pdf"), false, 12'481'200, 25 * hour, now),
        mockEntry(path, QStringLiteral("voice-note.m4a"), false, 948'210, 190'000, now),
    };
}

// How deep a search walks the mock's endless tree.
constexpr int mockSearchDepth = 3;

} // namespace

// The mock device is connected over USB, and devices() returns exactly this one entry.
MockDeviceRepository::MockDeviceRepository()
    : mockDevice{QStringLiteral("MOCK-PIXEL-9-PRO"), mockModel, AndroidDevice::State::connected,
                 ConnectionMethod::usb} {}

Task<QList<AndroidDevice>> MockDeviceRepository::devices() {
    co_return QList<AndroidDevice>{mockDevice};
}

Task<AndroidDevice> MockDeviceRepository::connect(QString host, QString port) {
    co_return AndroidDevice{host + QLatin1Char(':') + port, mockModel,
                            AndroidDevice::State::connected, ConnectionMethod::wifi};
}

Task<void> MockDeviceRepository::pair(QString, QString, QString) {
    co_return;
}

Task<AndroidDevice> MockDeviceRepository::switchToWiFi(AndroidDevice device, QString port) {
    // The result keeps the device's name but takes a fixed address plus the given port as its id.
    // So its id never equals the USB device's id.
    co_return AndroidDevice{QStringLiteral("192.168.1.25:") + port, device.name,
                            AndroidDevice::State::connected, ConnectionMethod::wifi};
}

Task<void> MockDeviceRepository::disconnect(AndroidDevice) {
    co_return;
}

Task<DeviceInfo> MockDeviceRepository::fetchDeviceInfo(AndroidDevice) {
    // The device reports battery 78 and charging. Both storage sizes are present, so
    // freeStoragePercent has a value: 68'719'476'736 / 128'000'000'000 is about 53.7, which rounds
    // to 54.
    co_return DeviceInfo{mockModel, QStringLiteral("16"), 78,
                         true,      mockFreeStorage,      128'000'000'000};
}

Task<bool> MockDeviceRepository::directoryExists(QString, AndroidDevice) {
    co_return true;
}

Task<QList<DeviceFile>> MockDeviceRepository::listFiles(QString path, AndroidDevice) {
    co_return mockEntries(path);
}

Task<std::optional<qint64>> MockDeviceRepository::totalSize(QList<DeviceFile> files,
                                                            AndroidDevice) {
    qint64 total = 0;
    for (const DeviceFile& file : files) {
        // Folders carry no size, so each counts as mockFolderSize; a file with no size counts as
        // zero. For DCIM, holiday.jpg and voice-note.m4a the sum is 2'400'000'000 + 3'842'100 +
        // 948'210 = 2'404'790'310. The result is never empty.
        total += file.size.value_or(file.isDirectory ? mockFolderSize : 0);
    }
    co_return total;
}

Task<std::optional<qint64>> MockDeviceRepository::availableSpace(QString, AndroidDevice) {
    co_return mockFreeStorage;
}

// Both reads yield an empty array, so anything built from a file's contents sees no bytes.
Task<QByteArray> MockDeviceRepository::readFilePrefix(DeviceFile, qint64, AndroidDevice) {
    co_return QByteArray();
}

Task<QByteArray> MockDeviceRepository::readFileRange(DeviceFile, qint64, qint64, AndroidDevice) {
    co_return QByteArray();
}

Task<void> MockDeviceRepository::createFolder(QString, QString, AndroidDevice) {
    co_return;
}

Task<void> MockDeviceRepository::deleteItem(DeviceFile, AndroidDevice) {
    co_return;
}

Task<void> MockDeviceRepository::renameItem(DeviceFile, QString, AndroidDevice) {
    co_return;
}

Task<SearchOutcome> MockDeviceRepository::search(QString folder, QString pattern, bool, int limit,
                                                 AndroidDevice, SearchResultsHandler found) {
    const SearchPattern rule(pattern);
    SearchOutcome outcome;
    QList<DeviceFile> matches;
    // The mock holds no hidden items, so includeHidden changes nothing.
    QList<QPair<QString, int>> pending{{folder, 1}};
    // The walk stops when the queue is empty or once a match beyond the limit has been seen.
    while (!pending.isEmpty() && !outcome.moreExist) {
        const auto [path, depth] = pending.takeFirst();
        for (const DeviceFile& entry : mockEntries(path)) {
            if (rule.matches(entry.name)) {
                // A match found after limit matches sets moreExist instead of being kept. The
                // break ends this listing, and the loop condition ends the walk. With limit 0 the
                // first match only sets moreExist.
                if (outcome.found == limit) {
                    outcome.moreExist = true;
                    break;
                }
                matches.append(entry);
                ++outcome.found;
            }
            // Only folders shallower than mockSearchDepth are queued, so depth-3 folders are
            // listed but not entered. From one start folder that lists 1 + 3 + 9 = 13 folders,
            // unless the limit stops the walk first.
            if (entry.isDirectory && depth < mockSearchDepth) {
                pending.append({entry.path, depth + 1});
            }
        }
    }
    // All matches reach the handler in one call after the walk. The handler is not called when
    // nothing matched or when no handler was given.
    if (found && !matches.isEmpty()) {
        found(matches);
    }
    co_return outcome;
}

Task<TransferOutcome> MockDeviceRepository::upload(QUrl localURL, QString, QString, AndroidDevice,
                                                   std::optional<qint64>,
                                                   TransferProgressHandler progress) {
    if (progress) {
        // A single report at fraction 1.0 stands for the whole upload. It is labelled with the
        // last component of the local file path.
        progress({1.0, lastPathComponent(localURL.toLocalFile())});
    }
    co_return TransferOutcome::oneCopied();
}

Task<TransferOutcome> MockDeviceRepository::download(DeviceFile file, DownloadDestination, QString,
                                                     AndroidDevice, std::optional<qint64>,
                                                     TransferProgressHandler progress) {
    if (progress) {
        // The download likewise gives one complete report, named after the device entry, before it
        // reports one copied item.
        progress({1.0, file.name});
    }
    co_return TransferOutcome::oneCopied();
}
