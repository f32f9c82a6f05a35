// The device repository over adb: every operation is one or more runs of the bundled adb
// through the command runner, with the device chosen by "-s" and its serial.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "async/Clock.h"
#include "device/repository/DeviceADBRunner.h"
#include "device/repository/DeviceRepository.h"
#include "device/transfer/DeviceShell.h"
#include "device/transfer/DeviceTransfers.h"
#include "device/transfer/OwedCleanups.h"

#include <QSet>

class ADBDeviceRepository : public DeviceRepository {
public:
    // `clock` paces the progress pollers; tests hand in a manual one. Clean-ups owed to devices
    // are kept in `owedCleanupsFile`; tests hand in a temporary one.
    explicit ADBDeviceRepository(ADBCommandRunning& runner, Clock& clock = steadyClock(),
                                 QString owedCleanupsFile = OwedCleanups::standardFilePath());
    ADBDeviceRepository(const ADBDeviceRepository&) = delete;
    ADBDeviceRepository& operator=(const ADBDeviceRepository&) = delete;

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
    // Whether folder transfers prove each copy equal to its source by digest.
    void setVerifiesCopies(bool verifies) { transfers_.setVerifiesCopies(verifies); }

private:
    using Result = ADBCommandResult;

    // The device's shell, once the device is known to speak the shell protocol every answer
    // here relies on (exit status, separate error stream); a device without it is refused.
    Task<DeviceShell> shellFor(AndroidDevice device);
    // The bytes a file-reading command writes through exec-out before the end marker, at most
    // maxBytes; an answer without the marker is an error, never a shorter file.
    Task<QByteArray> readFileBytes(DeviceFile file, QString command, qint64 maxBytes,
                                   AndroidDevice device);

    DeviceADBRunner runner_;
    Clock& clock_;
    DeviceTransfers transfers_;
    QSet<QString> checkedDevices_;
};
