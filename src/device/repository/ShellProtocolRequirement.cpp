/*
 * Checks that adb lists shell_v2 among a device's features, remembering each device id that passed
 * so later calls for it return without running adb.
 */
#include "device/repository/ShellProtocolRequirement.h"

#include "device/commands/ADBArguments.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DeviceRepositoryError.h"

Task<void> ShellProtocolRequirement::ensureMet(AndroidDevice device) {
    if (metByDevices_.contains(device.id)) {
        co_return;
    }
    const ADBCommandResult result = co_await runner_.run(ADBArguments::features(device.id));
    checkStatus(result);
    const QStringList features =
        decodedUTF8Lossy(result.outputData).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    bool hasShellProtocol = false;
    for (const QString& feature : features) {
        // Trimming each line keeps a trailing carriage return or spaces from hiding the feature
        // name.
        hasShellProtocol = hasShellProtocol || feature.trimmed() == QLatin1String("shell_v2");
    }
    if (!hasShellProtocol) {
        throw DeviceRepositoryError::commandFailed(
            DeviceRepositoryError::Reason::unsupportedAndroid);
    }
    // Only a passing device is recorded, so a refused one is asked again on its next call.
    metByDevices_.insert(device.id);
}
