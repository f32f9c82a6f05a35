/*
 * Fakes the device repository in memory, where folders maps each folder path to its listing. Every
 * operation first passes through enter(), which records its call string, waits at the gate of that
 * name and throws any failure scripted for it. Changes to folders happen only after enter()
 * returns. So a closed gate lets a test see the state before an operation, and a scripted failure
 * leaves the state untouched.
 */
#include "ScriptedDeviceRepository.h"

#include "device/model/DevicePath.h"
#include "device/model/SearchPattern.h"

Task<void> ScriptedDeviceRepository::enter(QString call) {
    // Recorded before the gate, so calls shows a call that is still held.
    calls.append(call);
    co_await gates.pass(call);
    // Checked after the gate opens, so a held call fails only when it is released.
    if (const auto failure = failures_.find(call); failure != failures_.end()) {
        std::rethrow_exception(failure.value());
    }
}

DeviceFile ScriptedDeviceRepository::addFile(const QString& folder, const QString& name,
                                             std::optional<qint64> size,
                                             std::optional<QDateTime> modified) {
    // Only the parent listing changes. A file gets no key in folders, so directoryExists and
    // listFiles treat its path as missing.
    DeviceFile file{name, appendingPathComponent(folder, name), false, size, modified};
    folders[folder].append(file);
    return file;
}

DeviceFile ScriptedDeviceRepository::addFolder(const QString& parent, const QString& name) {
    DeviceFile folder{name, appendingPathComponent(parent, name), true, std::nullopt,
                      QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC)};
    folders[parent].append(folder);
    // Default-inserts an empty listing, so the new folder exists and can be listed before anything
    // is added to it.
    folders[folder.path];
    return folder;
}

QStringList ScriptedDeviceRepository::namesIn(const QString& folder) const {
    QStringList names;
    for (const DeviceFile& file : folders.value(folder)) {
        names.append(file.name);
    }
    return names;
}

Task<QList<AndroidDevice>> ScriptedDeviceRepository::devices() {
    co_await enter(QStringLiteral("devices"));
    co_return attached;
}

Task<AndroidDevice> ScriptedDeviceRepository::connect(QString host, QString port) {
    // The serial is host and port joined: phone and 5555 give phone:5555, which also names the
    // call.
    const QString serial = host + QLatin1Char(':') + port;
    co_await enter(QStringLiteral("connect ") + serial);
    co_return AndroidDevice{serial, host, AndroidDevice::State::connected, ConnectionMethod::wifi};
}

Task<void> ScriptedDeviceRepository::pair(QString host, QString port, QString code) {
    co_await enter(QStringLiteral("pair ") + host + QLatin1Char(':') + port + QLatin1Char(' ') +
                   code);
}

Task<AndroidDevice> ScriptedDeviceRepository::switchToWiFi(AndroidDevice device, QString port) {
    co_await enter(QStringLiteral("switchToWiFi ") + device.id + QLatin1Char(' ') + port);
    // The new id is built from wifiAddress rather than the old id, while the name is kept.
    co_return AndroidDevice{wifiAddress + QLatin1Char(':') + port, device.name,
                            AndroidDevice::State::connected, ConnectionMethod::wifi};
}

Task<void> ScriptedDeviceRepository::disconnect(AndroidDevice device) {
    co_await enter(QStringLiteral("disconnect ") + device.id);
}

Task<DeviceInfo> ScriptedDeviceRepository::fetchDeviceInfo(AndroidDevice device) {
    co_await enter(QStringLiteral("fetchDeviceInfo ") + device.id);
    co_return info;
}

Task<bool> ScriptedDeviceRepository::directoryExists(QString path, AndroidDevice) {
    co_await enter(QStringLiteral("directoryExists ") + path);
    // Only folder keys count, so a file's path gives false.
    co_return folders.contains(path);
}

Task<QList<DeviceFile>> ScriptedDeviceRepository::listFiles(QString path, AndroidDevice) {
    co_await enter(QStringLiteral("listFiles ") + path);
    if (!folders.contains(path)) {
        throw DeviceRepositoryError::commandFailedWithOutput(
            QStringLiteral("No such file or directory"));
    }
    co_return folders.value(path);
}

Task<std::optional<qint64>> ScriptedDeviceRepository::totalSize(QList<DeviceFile> files,
                                                                AndroidDevice) {
    // Sizes are summed before the gate, with an unknown size counting as 0. Files of 10 bytes and
    // of no size give 10, and the call is named "totalSize <path1>,<path2>".
    QStringList paths;
    qint64 sum = 0;
    for (const DeviceFile& file : files) {
        paths.append(file.path);
        sum += file.size.value_or(0);
    }
    co_await enter(QStringLiteral("totalSize ") + paths.join(QLatin1Char(',')));
    // measuredSize, when set, replaces the sum, even with an empty result.
    co_return measuredSize.value_or(std::optional<qint64>(sum));
}

Task<std::optional<qint64>> ScriptedDeviceRepository::availableSpace(QString path, AndroidDevice) {
    co_await enter(QStringLiteral("availableSpace ") + path);
    co_return freeSpace;
}

Task<QByteArray> ScriptedDeviceRepository::readFilePrefix(DeviceFile file, qint64, AndroidDevice) {
    co_await enter(QStringLiteral("readFilePrefix ") + file.path);
    co_return QByteArray();
}

Task<QByteArray> ScriptedDeviceRepository::readFileRange(DeviceFile file, qint64, qint64,
                                                         AndroidDevice) {
    co_await enter(QStringLiteral("readFileRange ") + file.path);
    co_return QByteArray();
}

Task<void> ScriptedDeviceRepository::createFolder(QString name, QString parentPath, AndroidDevice) {
    co_await enter(QStringLiteral("createFolder ") + appendingPathComponent(parentPath, name));
    // Added after the gate, so the folder is missing while the call is held and never appears when
    // a failure is scripted.
    addFolder(parentPath, name);
}

Task<void> ScriptedDeviceRepository::deleteItem(DeviceFile file, AndroidDevice) {
    co_await enter(QStringLiteral("deleteItem ") + file.path);
    removeTree(file.path);
}

Task<void> ScriptedDeviceRepository::renameItem(DeviceFile file, QString newName, AndroidDevice) {
    co_await enter(QStringLiteral("renameItem ") + file.path + QStringLiteral(" -> ") + newName);
    const QString parent = deletingLastPathComponent(file.path);
    // A name already in the parent throws before anything changes.
    if (namesIn(parent).contains(newName)) {
        throw DeviceRepositoryError::itemAlreadyExists();
    }
    // The old entry and everything under it are removed. A renamed folder comes back empty, with
    // addFolder's fixed time; a renamed file keeps its size and time.
    removeTree(file.path);
    if (file.isDirectory) {
        addFolder(parent, newName);
    } else {
        addFile(parent, newName, file.size, file.modifiedAt);
    }
}

Task<SearchOutcome> ScriptedDeviceRepository::search(QString folder, QString pattern,
                                                     bool includeHidden, int limit, AndroidDevice,
                                                     SearchResultsHandler found) {
    co_await enter(QStringLiteral("search ") + folder + QLatin1Char(' ') + pattern);
    if (!folders.contains(folder)) {
        throw DeviceRepositoryError::commandFailedWithOutput(
            QStringLiteral("No such file or directory"));
    }
    // Search is breadth-first: pending is a queue of folders, and the loop ends once a match
    // beyond the limit is seen.
    const SearchPattern rule(pattern);
    SearchOutcome outcome;
    QList<DeviceFile> matches;
    QStringList pending{folder};
    while (!pending.isEmpty() && !outcome.moreExist) {
        for (const DeviceFile& entry : folders.value(pending.takeFirst())) {
            // A hidden entry is skipped before the folder check, so a hidden folder's contents are
            // not searched either.
            if (!includeHidden && isHiddenName(entry.name)) {
                continue;
            }
            if (rule.matches(entry.name)) {
                // With limit 2 the third match sets moreExist and stops, leaving found at 2. With
                // limit 0 the first match stops it.
                if (outcome.found == limit) {
                    outcome.moreExist = true;
                    break;
                }
                matches.append(entry);
                ++outcome.found;
            }
            if (entry.isDirectory) {
                pending.append(entry.path);
            }
        }
    }
    // The handler gets every match in one call, and is not called when nothing matched.
    if (found && !matches.isEmpty()) {
        found(matches);
    }
    co_return outcome;
}

void ScriptedDeviceRepository::removeTree(const QString& path) {
    // operator[] creates the parent key if it is absent; only the entry with this exact path is
    // removed from it.
    QList<DeviceFile>& siblings = folders[deletingLastPathComponent(path)];
    siblings.removeIf([&](const DeviceFile& entry) { return entry.path == path; });
    // keys() is a separate list, so removing keys inside the loop does not disturb it.
    for (const QString& folder : folders.keys()) {
        // The '/' stops a removal of "/a/b" from also removing "/a/bc".
        if (folder == path || folder.startsWith(path + QLatin1Char('/'))) {
            folders.remove(folder);
        }
    }
}

Task<TransferOutcome> ScriptedDeviceRepository::upload(QUrl, QString remoteFolder, QString name,
                                                       AndroidDevice, std::optional<qint64>,
                                                       TransferProgressHandler progressHandler) {
    // Stored before the gate, so a test can report progress through it while the transfer is held.
    progress = std::move(progressHandler);
    const QString call = QStringLiteral("upload ") + appendingPathComponent(remoteFolder, name);
    co_await enter(call);
    // The result is scripted per call string; otherwise one item counts as copied.
    co_return outcomes.value(call, TransferOutcome::oneCopied());
}

Task<TransferOutcome> ScriptedDeviceRepository::download(DeviceFile file,
                                                         DownloadDestination destination,
                                                         QString name, AndroidDevice,
                                                         std::optional<qint64>,
                                                         TransferProgressHandler progressHandler) {
    progress = std::move(progressHandler);
    // The local target is recorded before the gate: the destination itself for an item, otherwise
    // the folder with the name appended.
    downloads.append(destination.kind() == DownloadDestination::Kind::item
                         ? destination.url().toLocalFile()
                         : destination.url().toLocalFile() + QLatin1Char('/') + name);
    const QString call = QStringLiteral("download ") + file.path;
    co_await enter(call);
    co_return outcomes.value(call, TransferOutcome::oneCopied());
}
