// The devices adb sees, and the device card's information.
#include "device/repository/ADBDeviceRepository.h"

#include "device/commands/ADBArguments.h"
#include "device/commands/ADBDevicesParser.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/DeviceInfoParser.h"

// No shell-protocol check here: listing asks the adb server, not one device. The run's status is
// checked before its output is parsed.
Task<QList<AndroidDevice>> ADBDeviceRepository::devices() {
    const Result result = co_await runner_.run(ADBArguments::deviceListing());
    checkStatus(result);
    co_return parseADBDevices(result.outputData);
}

Task<DeviceInfo> ADBDeviceRepository::fetchDeviceInfo(AndroidDevice device) {
    const DeviceShell shell = co_await shellFor(device);
    // The three questions run one after another on the same shell, each under questionLimits; if
    // any of them throws, no DeviceInfo is returned at all.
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
    // An empty model falls back to the name the device was listed under.
    info.model = modelAndVersion.model.isEmpty() ? device.name : modelAndVersion.model;
    info.androidVersion = modelAndVersion.androidVersion.value_or(QString());
    // A missing or empty version is shown as a dash rather than left blank.
    if (info.androidVersion.isEmpty()) {
        info.androidVersion = QStringLiteral("\u2014");
    }
    // Battery level and both storage figures are copied as the parsers gave them, so a value they
    // could not read stays unset and reaches QML as undefined.
    info.batteryLevel = batteryState.level;
    info.isCharging = batteryState.isCharging;
    info.totalStorage = space.totalBytes;
    info.freeStorage = space.availableBytes;
    co_return info;
}
