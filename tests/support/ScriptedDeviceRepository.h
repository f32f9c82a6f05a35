// A phone in memory for the view models' tests: folders and their entries, the device list,
// the device card, failures and held answers set by the test, and a record of every call.
#pragma once

#include "Gates.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/repository/DeviceRepository.h"

#include <QHash>
#include <QMap>
#include <QStringList>

class ScriptedDeviceRepository : public DeviceRepository {
public:
    // Folders by path with their entries; a path not here does not exist.
    QMap<QString, QList<DeviceFile>> folders;
    QList<AndroidDevice> attached;
    // Where a device switched to Wi-Fi answers.
    QString wifiAddress = QStringLiteral("192.168.1.25");
    DeviceInfo info;
    // Answer of totalSize; the entries' sizes added up when absent.
    std::optional<std::optional<qint64>> measuredSize;
    // Answer of availableSpace.
    std::optional<qint64> freeSpace;
    // The progress handler of the latest upload or download, for the test to report through.
    TransferProgressHandler progress;
    // Where each download was asked to land on the computer.
    QStringList downloads;
    // Every call as "operation argument", in order.
    QStringList calls;
    // The answer of the upload or download "operation argument"; one file copied when absent.
    QHash<QString, TransferOutcome> outcomes;
    // Calls whose "operation argument" is held until the test opens the gate.
    Gates gates;

    // The call "operation argument" fails with `error` until cleared.
    void fail(const QString& call, const DeviceRepositoryError& error) {
        failures_.insert(call, std::make_exception_ptr(error));
    }
    void clearFailure(const QString& call) { failures_.remove(call); }

    // Adds an entry to a folder, creating both folders as needed.
    DeviceFile addFile(const QString& folder, const QString& name, std::optional<qint64> size = 0,
                       std::optional<QDateTime> modified = std::nullopt);
    DeviceFile addFolder(const QString& parent, const QString& name);
    QStringList namesIn(const QString& folder) const;

    Task<QList<AndroidDevice>> devices() override;
    Task<AndroidDevice> connect(QString host, QString port) override;
    Task<void> pair(QString host, QString port, QString code) override;
    Task<AndroidDevice> switchToWiFi(AndroidDevice device, QString port) override;
    Task<void> disconnect(AndroidDevice device) override;
    Task<DeviceInfo> fetchDeviceInfo(AndroidDevice device) override;
    Task<bool> directoryExists(QString path, AndroidDevice device) override;
    Task<QList<DeviceFile>> listFiles(QString path, AndroidDevice device) override;
    Task<std::optional<qint64>> totalSize(QList<DeviceFile> files, AndroidDevice device) override;
    Task<std::optional<qint64>> availableSpace(QString path, AndroidDevice device) override;
    Task<QByteArray> readFilePrefix(DeviceFile file, qint64 maxBytes,
                                    AndroidDevice device) override;
    Task<QByteArray> readFileRange(DeviceFile file, qint64 offset, qint64 maxBytes,
                                   AndroidDevice device) override;
    Task<void> createFolder(QString name, QString parentPath, AndroidDevice device) override;
    Task<void> deleteItem(DeviceFile file, AndroidDevice device) override;
    Task<void> renameItem(DeviceFile file, QString newName, AndroidDevice device) override;
    Task<SearchOutcome> search(QString folder, QString pattern, bool includeHidden, int limit,
                               AndroidDevice device, SearchResultsHandler found) override;
    Task<TransferOutcome> upload(QUrl localURL, QString remoteFolder, QString name,
                                 AndroidDevice device, std::optional<qint64> expectedBytes,
                                 TransferProgressHandler progress) override;
    Task<TransferOutcome> download(DeviceFile file, DownloadDestination destination, QString name,
                                   AndroidDevice device, std::optional<qint64> expectedBytes,
                                   TransferProgressHandler progress) override;

private:
    // Records the call, waits at its gate, then throws its failure if one is set.
    Task<void> enter(QString call);
    void removeTree(const QString& path);

    QHash<QString, std::exception_ptr> failures_;
};
