#include "device/commands/PairingInput.h"

namespace {

bool isDecimal(const QString& text) {
    for (const QChar character : text) {
        if (character < QLatin1Char('0') || character > QLatin1Char('9')) {
            return false;
        }
    }
    return !text.isEmpty();
}

} // namespace

bool isValidHost(const QString& host) {
    // adb reads "host:port" up to the last colon and would take part of a blank-separated text
    // for something else.
    for (const QChar character : host) {
        if (character.isSpace() || character == QLatin1Char(':')) {
            return false;
        }
    }
    return !host.isEmpty();
}

bool isValidPort(const QString& port) {
    return isDecimal(port) && port.size() <= 5 && port.toInt() >= 1 && port.toInt() <= 65535;
}

bool isValidPairingCode(const QString& code) {
    return isDecimal(code) && code.size() == 6;
}
