// The repository's transfers: the transfer unit does the work, this adapter names the final
// item.
#include "device/repository/ADBDeviceRepository.h"

#include "device/model/DevicePath.h"

ADBDeviceRepository::ADBDeviceRepository(ADBCommandRunning& runner, Clock& clock)
    : runner_(runner), transfers_(runner, clock) {}

Task<void> ADBDeviceRepository::upload(QUrl localURL, QString remoteFolder, QString name,
                                       AndroidDevice device, std::optional<qint64> expectedBytes,
                                       TransferProgressHandler progress) {
    co_await transfers_.upload(std::move(localURL), std::move(remoteFolder), std::move(name),
                               std::move(device), expectedBytes, std::move(progress));
}

Task<void> ADBDeviceRepository::download(DeviceFile file, DownloadDestination destination,
                                         QString name, AndroidDevice device,
                                         std::optional<qint64> expectedBytes,
                                         TransferProgressHandler progress) {
    const QString finalPath = destination.kind() == DownloadDestination::Kind::item
                                  ? destination.url().toLocalFile()
                                  : appendingPathComponent(destination.url().toLocalFile(), name);
    co_await transfers_.download(std::move(file), finalPath, std::move(device), expectedBytes,
                                 std::move(progress));
}
