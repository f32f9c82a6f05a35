// The repository's plumbing: the device's shell, and the transfers, which the transfer
// unit does; this adapter names the final item.
#include "device/repository/ADBDeviceRepository.h"

#include "device/model/DevicePath.h"

// transfers_ receives the member runner_, the DeviceADBRunner built from `runner`, not the
// parameter itself; this relies on runner_ being declared before transfers_ so that it is already
// built.
ADBDeviceRepository::ADBDeviceRepository(ADBCommandRunning& runner, Clock& clock,
                                         QString owedCleanupsFile)
    : runner_(runner), clock_(clock), transfers_(runner_, clock, std::move(owedCleanupsFile)),
      shellProtocol_(runner_) {}

// The protocol check comes before any shell is handed out, so a device refused there never yields
// a DeviceShell.
Task<DeviceShell> ADBDeviceRepository::shellFor(AndroidDevice device) {
    co_await shellProtocol_.ensureMet(device);
    co_return DeviceShell(runner_, device);
}

Task<TransferOutcome> ADBDeviceRepository::upload(QUrl localURL, QString remoteFolder, QString name,
                                                  AndroidDevice device,
                                                  std::optional<qint64> expectedBytes,
                                                  TransferProgressHandler progress) {
    // The shell is thrown away: the call is made only for its check, so an unsupported device
    // fails before any transfer starts or any progress is reported.
    co_await shellFor(device);
    co_return co_await transfers_.upload(std::move(localURL), std::move(remoteFolder),
                                         std::move(name), std::move(device), expectedBytes,
                                         std::move(progress));
}

Task<TransferOutcome> ADBDeviceRepository::download(DeviceFile file,
                                                    DownloadDestination destination, QString name,
                                                    AndroidDevice device,
                                                    std::optional<qint64> expectedBytes,
                                                    TransferProgressHandler progress) {
    co_await shellFor(device);
    // An item destination is used as-is and `name` is ignored; a directory destination gets `name`
    // appended, so a folder at /tmp/out with the name "a.jpg" gives "/tmp/out/a.jpg".
    const QString finalPath = destination.kind() == DownloadDestination::Kind::item
                                  ? destination.url().toLocalFile()
                                  : appendingPathComponent(destination.url().toLocalFile(), name);
    // Only the final local path reaches the transfer unit; it never sees the DownloadDestination.
    co_return co_await transfers_.download(std::move(file), finalPath, std::move(device),
                                           expectedBytes, std::move(progress));
}
