// Copies between the computer and a device with adb push and pull: single files and folder
// trees. Nothing appears half-written under a final name: each copy waits under a hidden
// temporary name next to its destination and is put in place only once it is complete.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "async/Clock.h"
#include "device/model/AndroidDevice.h"
#include "device/model/DeviceFile.h"
#include "device/model/TransferProgress.h"
#include "device/transfer/DeviceShell.h"
#include "device/transfer/TransferPollers.h"

#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class MonotonicProgress;

class DeviceTransfers {
public:
    // `clock` paces the progress pollers; tests hand in a manual one.
    DeviceTransfers(ADBCommandRunning& runner, Clock& clock);
    DeviceTransfers(const DeviceTransfers&) = delete;
    DeviceTransfers& operator=(const DeviceTransfers&) = delete;

    // The local file or folder at localURL becomes remoteFolder/name.
    Task<void> upload(QUrl localURL, QString remoteFolder, QString name, AndroidDevice device,
                      std::optional<qint64> expectedBytes, TransferProgressHandler progress);
    // The device file or folder becomes the local item at finalPath.
    Task<void> download(DeviceFile file, QString finalPath, AndroidDevice device,
                        std::optional<qint64> expectedBytes, TransferProgressHandler progress);

private:
    using Progress = std::shared_ptr<MonotonicProgress>;

    Task<void> uploadFile(QString localPath, QString remoteFolder, QString name, DeviceShell shell,
                          std::optional<qint64> expectedBytes, Progress progress);
    Task<void> uploadFolder(QString localPath, QString remoteFolder, QString name,
                            DeviceShell shell, std::optional<qint64> expectedBytes,
                            Progress progress);
    Task<void> downloadFile(DeviceFile file, QString finalPath, DeviceShell shell,
                            std::optional<qint64> expectedBytes, Progress progress);
    Task<void> downloadFolder(DeviceFile file, QString finalPath, DeviceShell shell,
                              std::optional<qint64> expectedBytes, Progress progress);

    PollerContext pollerContext(Progress progress) const;

    ADBCommandRunning& runner_;
    Clock& clock_;
    // Lives as long as the transfers; pollers hold it weakly.
    std::shared_ptr<const bool> lifetime_;
};
