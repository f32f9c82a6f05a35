/*
 * Reads `adb devices -l` output into AndroidDevice values. The header line is skipped, and each
 * other line is split on spaces into the serial, the state and key:value words. The device is
 * named after its model word, or after its serial when there is none. Wi-Fi or USB is decided from
 * the serial's form alone.
 */
#include "device/commands/DeviceListingParser.h"

#include "device/commands/TextDecoding.h"
#include "platform/StrictUTF8.h"

bool isWifiSerial(const QString& serial) {
    if (serial.contains(QLatin1Char(':'))) {
        return true;
    }
    const QString lowered = serial.toLower();
    // The serial is lowercased so the mDNS service names match whatever their case.
    return lowered.contains(QLatin1String("._adb-tls-connect._tcp")) ||
           lowered.contains(QLatin1String("._adb-tls-pairing._tcp")) ||
           lowered.contains(QLatin1String("._adb._tcp"));
}

std::optional<AndroidDevice> parseDeviceLine(const QString& line) {
    const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A line needs at least a serial and a state.
    if (pieces.size() < 2) {
        return std::nullopt;
    }
    AndroidDevice device;
    device.id = pieces.at(0);
    device.state = androidDeviceState(pieces.at(1));
    device.name = device.id;
    // The first "model:" word wins: "model:Pixel_7" names the device "Pixel 7".
    for (const QString& piece : pieces) {
        if (piece.startsWith(QLatin1String("model:"))) {
            device.name = piece.mid(6).replace(QLatin1Char('_'), QLatin1Char(' '));
            break;
        }
    }
    device.connectionMethod =
        isWifiSerial(device.id) ? ConnectionMethod::wifi : ConnectionMethod::usb;
    return device;
}

QList<AndroidDevice> parseDeviceListing(const QByteArray& output) {
    const QStringList lines =
        decodeStrictUTF8(output).value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<AndroidDevice> devices;
    // Index 1 skips the header; blank lines were already dropped by the split.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        if (auto device = parseDeviceLine(lines.at(index))) {
            devices.append(*device);
        }
    }
    return devices;
}
