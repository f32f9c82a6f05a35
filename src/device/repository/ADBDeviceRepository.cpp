// The repository's plumbing: the shell protocol check, and the transfers, which the transfer
// unit does; this adapter names the final item.
#include "device/repository/ADBDeviceRepository.h"

#include "device/commands/ADBArguments.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"

ADBDeviceRepository::ADBDeviceRepository(ADBCommandRunning& runner, Clock& clock,
                                         QString owedCleanupsFile)
    : runner_(runner), clock_(clock), transfers_(runner_, clock, std::move(owedCleanupsFile)) {}

Task<DeviceShell> ADBDeviceRepository::shellFor(AndroidDevice device) {
    if (!checkedDevices_.contains(device.id)) {
        const Result result = co_await runner_.run(ADBArguments::features(device.id));
        checkStatus(result);
        const QStringList features =
            decodedUTF8Lossy(result.outputData).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        bool hasShellProtocol = false;
        for (const QString& feature : features) {
            hasShellProtocol = hasShellProtocol || feature.trimmed() == QLatin1String("shell_v2");
        }
        // Before Android 7 adb reports status 0 for every command and mixes its error text
        // into the output, so nothing this repository reads could be trusted.
        if (!hasShellProtocol) {
            throw DeviceRepositoryError::commandFailed(
                DeviceRepositoryError::Reason::unsupportedAndroid);
        }
        checkedDevices_.insert(device.id);
    }
    co_return DeviceShell(runner_, device);
}

Task<TransferOutcome> ADBDeviceRepository::upload(QUrl localURL, QString remoteFolder, QString name,
                                                  AndroidDevice device,
                                                  std::optional<qint64> expectedBytes,
                                                  TransferProgressHandler progress) {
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
    const QString finalPath = destination.kind() == DownloadDestination::Kind::item
                                  ? destination.url().toLocalFile()
                                  : appendingPathComponent(destination.url().toLocalFile(), name);
    co_return co_await transfers_.download(std::move(file), finalPath, std::move(device),
                                           expectedBytes, std::move(progress));
}
