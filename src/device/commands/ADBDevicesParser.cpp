/*
 * Turns the output of adb devices -l into AndroidDevice values. parseADBDevices decodes the bytes,
 * drops blank lines and the first remaining line (the header), and hands each other line to
 * parseADBDevicesLine. That function takes the serial, the state and any model, and marks the
 * device as Wi-Fi or USB by the serial's form.
 */
#include "device/commands/ADBDevicesParser.h"

#include "device/commands/TextDecoding.h"
#include "platform/StrictUTF8.h"

#include <QRegularExpression>

// A colon marks a host:port serial, and the mDNS service names are matched in any letter case.
bool isWifiSerial(const QString& serial) {
    if (serial.contains(QLatin1Char(':'))) {
        return true;
    }
    const QString lowered = serial.toLower();
    return lowered.contains(QLatin1String("._adb-tls-connect._tcp")) ||
           lowered.contains(QLatin1String("._adb-tls-pairing._tcp")) ||
           lowered.contains(QLatin1String("._adb._tcp"));
}

std::optional<AndroidDevice> parseADBDevicesLine(const QString& line) {
    // Without -l adb separates the serial from the state by a tab.
    static const QRegularExpression blanks(QStringLiteral("[ \\t]+"));
    // Runs of spaces and tabs count as one separator. A line with fewer than two pieces, such as a
    // bare serial, yields no device.
    const QStringList pieces = line.split(blanks, Qt::SkipEmptyParts);
    if (pieces.size() < 2) {
        return std::nullopt;
    }
    AndroidDevice device;
    device.id = pieces.at(0);
    device.name = device.id;
    // The reason that follows varies with the system and may be missing ("no permissions; see").
    const bool noPermissions = pieces.size() > 2 && pieces.at(1) == QLatin1String("no") &&
                               (pieces.at(2) == QLatin1String("permissions") ||
                                pieces.at(2) == QLatin1String("permissions;"));
    device.state =
        noPermissions ? AndroidDevice::State::noPermissions : androidDeviceState(pieces.at(1));
    for (const QString& piece : pieces) {
        if (piece.startsWith(QLatin1String("model:"))) {
            // model:Pixel_7 gives the name "Pixel 7". Without a model piece the name stays the
            // serial.
            device.name = piece.mid(6).replace(QLatin1Char('_'), QLatin1Char(' '));
            break;
        }
    }
    device.connectionMethod =
        isWifiSerial(device.id) ? ConnectionMethod::wifi : ConnectionMethod::usb;
    return device;
}

QList<AndroidDevice> parseADBDevices(const QByteArray& output) {
    // Output that is not valid UTF-8 decodes to an empty text and so gives no devices.
    const QStringList lines =
        decodeStrictUTF8(output).value_or(QString()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<AndroidDevice> devices;
    for (qsizetype index = 1; index < lines.size(); ++index) {
        if (auto device = parseADBDevicesLine(lines.at(index))) {
            devices.append(*device);
        }
    }
    return devices;
}
