#include "media/thumbnails/ThumbnailKeys.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <array>
#include <charconv>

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
    return shortestNumberText(double(file.modifiedAt->toMSecsSinceEpoch()) / 1000.0);
}

QString sizeText(const DeviceFile& file) {
    return QString::number(file.size.value_or(0));
}

bool isDNG(const DeviceFile& file) {
    const qsizetype dot = file.name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && file.name.mid(dot + 1).toLower() == QStringLiteral("dng");
}

} // namespace

QString shortestNumberText(double value) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    QString text = QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
    const bool plainInteger = !text.contains(QLatin1Char('.')) &&
                              !text.contains(QLatin1Char('e')) &&
                              !text.contains(QLatin1Char('n')) && !text.contains(QLatin1Char('i'));
    return plainInteger ? text + QStringLiteral(".0") : text;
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
