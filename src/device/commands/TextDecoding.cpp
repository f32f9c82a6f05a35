/*
 * Converts adb's output bytes to text and reads integers, decimal numbers and kibibyte counts from
 * it. On bad or overflowing input, each reader returns an empty optional rather than a wrong
 * value.
 */
#include "device/commands/TextDecoding.h"

#include <cmath>
#include <limits>

QString decodedUTF8Lossy(const QByteArray& bytes) {
    return QString::fromUtf8(bytes);
}

std::optional<qint64> parseDecimalInteger(QStringView text) {
    qsizetype index = 0;
    bool negative = false;
    if (!text.isEmpty() && (text.front() == u'+' || text.front() == u'-')) {
        negative = text.front() == u'-';
        index = 1;
    }
    // Empty text or a lone sign is rejected.
    if (index == text.size()) {
        return std::nullopt;
    }
    // Accumulate as a negative number so that the minimum value parses too.
    qint64 value = 0;
    constexpr qint64 minimum = std::numeric_limits<qint64>::min();
    for (; index < text.size(); ++index) {
        const char16_t character = text.at(index).unicode();
        if (character < u'0' || character > u'9') {
            return std::nullopt;
        }
        const int digit = character - u'0';
        // Multiplying by 10 and subtracting the digit would go below the minimum exactly when
        // value is below (minimum + digit) / 10.
        if (value < (minimum + digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 - digit;
    }
    if (negative) {
        return value;
    }
    // "9223372036854775808" accumulates to the minimum, which has no positive counterpart, so it
    // is rejected; with a "-" in front it is returned as is.
    if (value == minimum) {
        return std::nullopt;
    }
    return -value;
}

std::optional<double> parseDecimalNumber(QStringView text) {
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) {
        return std::nullopt;
    }
    bool ok = false;
    const double value = text.toDouble(&ok);
    // Infinite or NaN results are rejected.
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<qint64> kibibytesToBytes(qint64 kibibytes) {
    qint64 bytes = 0;
    // For example, 9007199254740992 KiB times 1024 is 2^63, one more than qint64 holds.
    if (__builtin_mul_overflow(kibibytes, qint64(1024), &bytes)) {
        return std::nullopt;
    }
    return bytes;
}
