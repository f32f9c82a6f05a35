/*
 * Builds cache keys by joining fields with '|' and hashing them with SHA-256 into 64 hex digits. A
 * missing size or time becomes "0" or "0.0", so such files still get a steady key, and the last
 * field keeps the thumbnail keys of DNG files and other files and the metadata keys apart.
 */
#include "media/thumbnails/ThumbnailKeys.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <array>
#include <charconv>
#include <cmath>

namespace {

QString digestOf(const QStringList& fields) {
    return QString::fromLatin1(
        QCryptographicHash::hash(fields.join(QLatin1Char('|')).toUtf8(), QCryptographicHash::Sha256)
            .toHex());
}

QString modificationText(const DeviceFile& file) {
    if (!file.modifiedAt || !file.modifiedAt->isValid()) {
        return QStringLiteral("0.0");
    }
    // Milliseconds become seconds with their fraction: 1700000000250 gives "1700000000.25".
    return shortestNumberText(double(file.modifiedAt->toMSecsSinceEpoch()) / 1000.0);
}

QString sizeText(const DeviceFile& file) {
    return QString::number(file.size.value_or(0));
}

bool isDNG(const DeviceFile& file) {
    const qsizetype dot = file.name.lastIndexOf(QLatin1Char('.'));
    // dot > 0 leaves out a name that only starts with a dot, such as ".dng"; case is ignored.
    return dot > 0 && file.name.mid(dot + 1).toLower() == QStringLiteral("dng");
}

} // namespace

// Plain decimals from 0.0001 up to 10^16, exponents beyond, as the original keys were written.
QString shortestNumberText(double value) {
    constexpr double plainFrom = 1e-4;
    constexpr double plainBelow = 1e16;
    const double magnitude = std::abs(value);
    // Zero counts as plain so it prints "0.0", not an exponent.
    const bool plain = magnitude == 0 || (magnitude >= plainFrom && magnitude < plainBelow);
    std::array<char, 64> buffer{};
    const auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    // Shortest fixed output of a whole number has no point: 3.0 prints "3" and becomes "3.0".
    if (plain && !text.contains(QLatin1Char('.'))) {
        text += QStringLiteral(".0");
    }
    return text;
}

QString thumbnailKey(const DeviceFile& file, const AndroidDevice& device, int maxPixelSize) {
    return digestOf({device.id, file.path, sizeText(file), modificationText(file),
                     QString::number(maxPixelSize),
                     isDNG(file) ? QStringLiteral("2") : QStringLiteral("1")});
}

QString metadataKey(const DeviceFile& file, const AndroidDevice& device) {
    return digestOf(
        {device.id, file.path, sizeText(file), modificationText(file), QStringLiteral("3")});
}
