/*
 * Turns the outputs of getprop, dumpsys battery and df into the device card's values. Each parser
 * decodes its bytes strictly; when that gives nothing, it reads empty text. The text is then cut
 * into lines or words, and the numbers go through parseDecimalInteger. Anything missing or
 * malformed leaves its field absent or false rather than failing.
 */
#include "device/commands/DeviceInfoParser.h"

#include "device/commands/TextDecoding.h"
#include "platform/StrictUTF8.h"

#include <QRegularExpression>

#include <limits>

namespace {

// Unlike QString::trimmed, this keeps other white space, such as a carriage return, inside the key
// or value.
QString trimmedOfSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar character) {
        return character == QLatin1Char(' ') || character == QLatin1Char('\t');
    };
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

// Absent when the line has too few columns, when the column is not an integer, or when multiplying
// it by 1024 overflows.
std::optional<qint64> kibibyteColumn(const QStringList& pieces, qsizetype index) {
    if (pieces.size() <= index) {
        return std::nullopt;
    }
    const auto kibibytes = parseDecimalInteger(pieces.at(index));
    return kibibytes ? kibibytesToBytes(*kibibytes) : std::nullopt;
}

} // namespace

ModelAndVersion parseModelAndVersion(const QByteArray& output) {
    // Splitting even empty text yields one element, so lines.at(0) always exists; undecodable
    // output gives an empty model.
    const QStringList lines = decodeStrictUTF8(output).value_or(QString()).split(QLatin1Char('\n'));
    ModelAndVersion result;
    result.model = lines.at(0).trimmed();
    // "Pixel 7\n" splits into "Pixel 7" and "", so the version is present but empty.
    if (lines.size() > 1) {
        result.androidVersion = lines.at(1).trimmed();
    }
    return result;
}

QMap<QString, QString> parseKeyValueLines(const QString& text) {
    QMap<QString, QString> values;
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        // This skips lines with no colon, an empty key (colon first) or nothing after the colon;
        // "level: " is kept with an empty value.
        if (colon <= 0 || colon == line.size() - 1) {
            continue;
        }
        // The split is at the first colon, so "AC powered: false" gives the key "AC powered" and
        // values may hold further colons.
        values.insert(trimmedOfSpacesAndTabs(line.left(colon)),
                      trimmedOfSpacesAndTabs(line.mid(colon + 1)));
    }
    return values;
}

BatteryState parseBatteryState(const QByteArray& output) {
    const auto values = parseKeyValueLines(decodeStrictUTF8(output).value_or(QString()));
    BatteryState state;
    // A level outside int's range leaves level absent.
    if (const auto level = parseDecimalInteger(values.value(QStringLiteral("level")));
        level && *level >= std::numeric_limits<int>::min() &&
        *level <= std::numeric_limits<int>::max()) {
        state.level = static_cast<int>(*level);
    }
    // 2 is "charging", 5 is "full" (still on the charger).
    const auto status = parseDecimalInteger(values.value(QStringLiteral("status")));
    // A missing status is an empty optional, which equals neither 2 nor 5.
    state.isCharging = status == 2 || status == 5;
    return state;
}

StorageSpace parseStorageLine(const QByteArray& output) {
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    const QStringList pieces =
        decodeStrictUTF8(output).value_or(QString()).split(whiteSpace, Qt::SkipEmptyParts);
    // From the sample line, 115009792 KiB gives 117770027008 bytes in total and 71653244 KiB gives
    // 73372921856 bytes available.
    return {kibibyteColumn(pieces, 1), kibibyteColumn(pieces, 3)};
}
