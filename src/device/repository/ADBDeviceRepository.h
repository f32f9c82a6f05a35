// The device repository over adb: every operation is one or more runs of the bundled adb
// through the command runner, with the device chosen by "-s" and its serial.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "async/Clock.h"
#include "device/repository/DeviceRepository.h"
#include "device/transfer/DeviceShell.h"
#include "device/transfer/DeviceTransfers.h"

class ADBDeviceRepository : public DeviceRepository {
public:
    // `clock` paces the progress pollers; tests hand in a manual one.
    explicit ADBDeviceRepository(ADBCommandRunning& runner, Clock& clock = steadyClock());
    ADBDeviceRepository(const ADBDeviceRepository&) = delete;
    ADBDeviceRepository& operator=(const ADBDeviceRepository&) = delete;

    Task<QList<AndroidDevice>> devices() override;
    Task<AndroidDevice> connect(QString host, QString port) override;
    Task<void> disconnect(AndroidDevice device) override;
    Task<DeviceInfo> fetchDeviceInfo(AndroidDevice device) override;

    Task<bool> directoryExists(QString path, AndroidDevice device) override;
    Task<QList<DeviceFile>> listFiles(QString path, AndroidDevice device) override;
    Task<std::optional<qint64>> totalSize(QList<DeviceFile> files, AndroidDevice device) override;
    Task<std::optional<qint64>> availableSpace(QString path, AndroidDevice device) override;
    Task<QByteArray> readFilePrefix(DeviceFile file, qint64 maxBytes,
                                    AndroidDevice device) override;
    Task<void> createFolder(QString name, QString parentPath, AndroidDevice device) override;
    Task<void> deleteItem(DeviceFile file, AndroidDevice device) override;
    Task<void> renameItem(DeviceFile file, QString newName, AndroidDevice device) override;

    Task<void> upload(QUrl localURL, QString remoteFolder, QString name, AndroidDevice device,
                      std::optional<qint64> expectedBytes,
                      TransferProgressHandler progress) override;
    Task<void> download(DeviceFile file, DownloadDestination destination, QString name,
                        AndroidDevice device, std::optional<qint64> expectedBytes,
                        TransferProgressHandler progress) override;

private:
    using Result = ADBCommandResult;

    DeviceShell shell(const AndroidDevice& device) { return DeviceShell(runner_, device); }

    ADBCommandRunning& runner_;
    DeviceTransfers transfers_;
};
