// A repository that answers at once with fixed data and never runs adb, so that the screens
// can be exercised without a device.
#pragma once

#include "device/repository/DeviceRepository.h"

// Overrides every DeviceRepository call with fixed answers. Hosts, ports and paths only shape the
// ids and paths of what comes back. The device argument is ignored except by switchToWiFi, which
// keeps the device's name.
class MockDeviceRepository : public DeviceRepository {
public:
    // Fills mockDevice, which is the only state the mock holds.
    MockDeviceRepository();

    // The device the mock pretends is attached.
    AndroidDevice mockDevice;

    Task<QList<AndroidDevice>> devices() override;
    // Host and port become the id of the returned Wi-Fi device.
    Task<AndroidDevice> connect(QString host, QString port) override;
    Task<void> pair(QString host, QString port, QString code) override;
    Task<AndroidDevice> switchToWiFi(AndroidDevice device, QString port) override;
    Task<void> disconnect(AndroidDevice device) override;
    Task<DeviceInfo> fetchDeviceInfo(AndroidDevice device) override;
    Task<bool> directoryExists(QString path, AndroidDevice device) override;
    Task<QList<DeviceFile>> listFiles(QString path, AndroidDevice device) override;
    // Counts each folder without a size as a fixed size, so a total is always present.
    Task<std::optional<qint64>> totalSize(QList<DeviceFile> files, AndroidDevice device) override;
    Task<std::optional<qint64>> availableSpace(QString path, AndroidDevice device) override;
    Task<QByteArray> readFilePrefix(DeviceFile file, qint64 maxBytes,
                                    AndroidDevice device) override;
    Task<QByteArray> readFileRange(DeviceFile file, qint64 offset, qint64 maxBytes,
                                   AndroidDevice device) override;
    Task<void> createFolder(QString name, QString parentPath, AndroidDevice device) override;
    Task<void> deleteItem(DeviceFile file, AndroidDevice device) override;
    Task<void> renameItem(DeviceFile file, QString newName, AndroidDevice device) override;
    // includeHidden has no effect. Matches reach found in one batch before the outcome is
    // returned.
    Task<SearchOutcome> search(QString folder, QString pattern, bool includeHidden, int limit,
                               AndroidDevice device, SearchResultsHandler found) override;
    // Reports one complete progress step and returns one copied item without moving any data.
    Task<TransferOutcome> upload(QUrl localURL, QString remoteFolder, QString name,
                                 AndroidDevice device, std::optional<qint64> expectedBytes,
                                 TransferProgressHandler progress) override;
    // Takes the same steps as upload, labelling progress with the device entry's name.
    Task<TransferOutcome> download(DeviceFile file, DownloadDestination destination, QString name,
                                   AndroidDevice device, std::optional<qint64> expectedBytes,
                                   TransferProgressHandler progress) override;
};
