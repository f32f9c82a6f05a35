// Wi-Fi: connecting to an address, pairing by the phone's code, switching a USB phone to
// Wi-Fi, and leaving a Wi-Fi phone.
#include "device/repository/ADBDeviceRepository.h"

#include "device/commands/ADBArguments.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"
#include "device/commands/PairingInput.h"
#include "device/commands/WiFiAddressParser.h"
#include "device/model/DeviceRepositoryError.h"
#include "platform/StrictUTF8.h"

namespace {

using Reason = DeviceRepositoryError::Reason;

// adbd restarts to listen on the new port, which takes a moment after `adb tcpip` returns.
constexpr int switchConnectAttempts = 5;
constexpr std::chrono::seconds switchConnectInterval{1};

} // namespace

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

// "Successfully paired to 192.168.1.25:37099 [guid=adb-R58M123-Hx2Qk9]"
Task<void> ADBDeviceRepository::pair(QString host, QString port, QString code) {
    if (!isValidHost(host) || !isValidPort(port)) {
        throw DeviceRepositoryError::connectionFailed(Reason::invalidAddress, {});
    }
    if (!isValidPairingCode(code)) {
        throw DeviceRepositoryError::connectionFailed(Reason::invalidPairingCode, {});
    }
    const Result result =
        co_await runner_.run(ADBArguments::pair(host + QLatin1Char(':') + port, code));
    // adb 34 reads its server's refusal as a length: a refusal of 246 bytes or more comes out
    // as an answer with status 0. Only the success line counts.
    const QString output = decodeStrictUTF8(result.outputData).value_or(QString());
    if (result.status == 0 && output.startsWith(QLatin1String("Successfully paired to"))) {
        co_return;
    }
    const QString words = result.status == 0 ? output.trimmed() : commandFailureMessage(result);
    throw DeviceRepositoryError::connectionFailed(
        DeviceRepositoryError::reasonOfPairingOutput(words, result.arguments), words);
}

Task<AndroidDevice> ADBDeviceRepository::switchToWiFi(AndroidDevice device, QString port) {
    if (!isValidPort(port)) {
        throw DeviceRepositoryError::connectionFailed(Reason::invalidAddress, {});
    }
    // The address is read over USB first: once adbd restarts, the cable's transport is gone for
    // a moment, and a phone without Wi-Fi is better left as it was.
    const DeviceShell shell = co_await shellFor(device);
    const QByteArray answer =
        co_await shell.runWhole(DeviceCommands::wifiAddresses(), questionLimits);
    const std::optional<QString> address = parseWiFiAddress(answer);
    if (!address) {
        throw DeviceRepositoryError::connectionFailed(Reason::noWiFiAddress, {});
    }
    checkStatus(co_await runner_.run(ADBArguments::tcpip(device.id, port)));
    for (int attempt = 1;; ++attempt) {
        try {
            AndroidDevice connected = co_await connect(*address, port);
            connected.name = device.name;
            co_return connected;
        } catch (const DeviceRepositoryError& error) {
            if (error.errorCase() != DeviceRepositoryError::Case::connectionFailed ||
                attempt == switchConnectAttempts) {
                throw;
            }
        }
        co_await clock_.sleep(switchConnectInterval);
    }
}
