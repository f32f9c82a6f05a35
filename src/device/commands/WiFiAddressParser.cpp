/*
 * Finds the phone's Wi-Fi address in `ip` output. It takes the first line whose first word is
 * "inet", strips the prefix length from the address, and returns it only when it is a valid dotted
 * IPv4 address.
 */
#include "device/commands/WiFiAddressParser.h"

#include "device/commands/TextDecoding.h"

#include <QStringList>

namespace {

// The address needs four parts of one to three digits, each at most 255; leading zeros, as in
// "01", pass.
bool isIPv4Address(const QString& text) {
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return false;
    }
    for (const QString& part : parts) {
        if (part.isEmpty() || part.size() > 3) {
            return false;
        }
        for (const QChar character : part) {
            if (character < QLatin1Char('0') || character > QLatin1Char('9')) {
                return false;
            }
        }
        if (part.toInt() > 255) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<QString> parseWiFiAddress(const QByteArray& output) {
    const QStringList lines = decodedUTF8Lossy(output).split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        // simplified() folds the indentation and runs of blanks, so "inet" becomes the first word.
        const QStringList words = line.simplified().split(QLatin1Char(' '));
        if (words.size() < 2 || words.first() != QLatin1String("inet")) {
            continue;
        }
        const QString address = words.at(1).section(QLatin1Char('/'), 0, 0);
        if (isIPv4Address(address)) {
            return address;
        }
    }
    return std::nullopt;
}
