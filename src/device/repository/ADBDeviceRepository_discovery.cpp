// Device listing, Wi-Fi connection and the device card's information.
#include "device/repository/ADBDeviceRepository.h"

#include "device/commands/ADBArguments.h"
#include "device/commands/ADBDevicesParser.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/DeviceInfoParser.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DeviceRepositoryError.h"
#include "platform/StrictUTF8.h"

Task<QList<AndroidDevice>> ADBDeviceRepository::devices() {
    const Result result = co_await runner_.run(ADBArguments::deviceListing());
    checkStatus(result);
    co_return parseADBDevices(result.outputData);
}

Task<AndroidDevice> ADBDeviceRepository::connect(QString host, QString port) {
    const QString target = host + QLatin1Char(':') + port;
    const Result result = co_await runner_.run(ADBArguments::connect(target));
    checkStatus(result);
    // adb connect exits with 0 also when it could not connect ("failed to connect to …",
    // "cannot connect to …"); only its words tell.
    const QString output = decodeStrictUTF8(result.outputData).value_or(QString());
    if (output.toLower().contains(QLatin1String("connected"))) {
        co_return AndroidDevice{target, host, AndroidDevice::State::connected,
                                ConnectionMethod::wifi};
    }
    throw DeviceRepositoryError::connectionFailedWithOutput(output.trimmed(), result.arguments);
}

Task<void> ADBDeviceRepository::disconnect(AndroidDevice device) {
    if (device.connectionMethod == ConnectionMethod::usb) {
        co_return;
    }
    try {
        co_await runner_.run(ADBArguments::disconnect(device.id));
    } catch (...) {
        // Leaving a device never fails: it may already be gone, or adb with it.
    }
}

Task<DeviceInfo> ADBDeviceRepository::fetchDeviceInfo(AndroidDevice device) {
    const DeviceShell shell = co_await shellFor(device);
    const QByteArray identity =
        co_await shell.runWhole(DeviceCommands::modelAndVersion(), questionLimits);
    const QByteArray battery =
        co_await shell.runWhole(DeviceCommands::batteryState(), questionLimits);
    const QByteArray storage =
        co_await shell.runWhole(DeviceCommands::sharedStorageSpace(), questionLimits);

    const ModelAndVersion modelAndVersion = parseModelAndVersion(identity);
    const BatteryState batteryState = parseBatteryState(battery);
    const StorageSpace space = parseStorageLine(storage);
    DeviceInfo info;
    info.model = modelAndVersion.model.isEmpty() ? device.name : modelAndVersion.model;
    info.androidVersion = modelAndVersion.androidVersion.value_or(QString());
    if (info.androidVersion.isEmpty()) {
        info.androidVersion = QStringLiteral("\u2014");
    }
    info.batteryLevel = batteryState.level;
    info.isCharging = batteryState.isCharging;
    info.totalStorage = space.totalBytes;
    info.freeStorage = space.availableBytes;
    co_return info;
}
