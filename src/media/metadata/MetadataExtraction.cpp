/*
 * Builds PhotoMetadata from ImageProperties dictionaries. Each field is picked from its dictionary
 * by a typed accessor that yields nothing for a missing key, a value of the wrong kind or empty
 * text. Numbers become integers by truncation within a bound. The GPS and DNG records are built
 * only when enough of them is present. DNG number lists become display text formatted for the
 * given region.
 */
#include "media/metadata/MetadataExtraction.h"

#include <QVariantList>

#include <cmath>
#include <limits>

namespace {

// Only numeric types count. A numeric string or a bool is rejected.
bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

std::optional<QString> textValue(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    // Only a QString is accepted. Bytes and numbers are not turned into text here.
    if (value.typeId() != QMetaType::QString || value.toString().isEmpty()) {
        return std::nullopt;
    }
    return value.toString();
}

std::optional<double> doubleValue(const QVariantMap& dictionary, const QString& key) {
    const QVariant value = dictionary.value(key);
    return isNumber(value) ? std::optional(value.toDouble()) : std::nullopt;
}

std::optional<qint64> integerOf(double number) {
    // Stays below 2^63 so the cast cannot overflow. Truncation moves toward zero: 3.9 gives 3 and
    // -3.9 gives -3.
    constexpr double limit = 9.2e18;
    if (!std::isfinite(number) || std::abs(number) >= limit) {
        return std::nullopt;
    }
    return static_cast<qint64>(std::trunc(number));
}

std::optional<qint64> integerValue(const QVariantMap& dictionary, const QString& key) {
    const auto number = doubleValue(dictionary, key);
    return number ? integerOf(*number) : std::nullopt;
}

// The number elements of a list, in order; anything that is not a list gives none.
QList<double> numberList(const QVariant& value) {
    QList<double> numbers;
    // A lone number is not a list here. Callers that accept either form check isNumber themselves.
    if (value.typeId() != QMetaType::QVariantList) {
        return numbers;
    }
    for (const QVariant& element : value.toList()) {
        // Non-number elements are skipped, so [1, "x", 3] gives [1, 3].
        if (isNumber(element)) {
            numbers.append(element.toDouble());
        }
    }
    return numbers;
}

// ISO is a list in Exif (one rating per sensitivity type); some writers store one number.
std::optional<qint64> isoValue(const QVariantMap& exif) {
    const QVariant value = exif.value(PropertyKey::isoSpeedRatings);
    if (value.typeId() == QMetaType::QVariantList) {
        const QList<double> numbers = numberList(value);
        // Only the first rating is used.
        return numbers.isEmpty() ? std::nullopt : integerOf(numbers.first());
    }
    return isNumber(value) ? integerOf(value.toDouble()) : std::nullopt;
}

// "1.4.0.0" from text, bytes or numbers.
std::optional<QString> versionText(const QVariant& value) {
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty()) {
        return value.toString();
    }
    QStringList parts;
    if (value.typeId() == QMetaType::QByteArray) {
        for (const char byte : value.toByteArray()) {
            parts.append(QString::number(static_cast<unsigned char>(byte)));
        }
    } else {
        for (const double number : numberList(value)) {
            const auto integer = integerOf(number);
            // One number that cannot become an integer discards the whole version.
            if (!integer) {
                return std::nullopt;
            }
            parts.append(QString::number(*integer));
        }
    }
    return parts.isEmpty() ? std::nullopt : std::optional(parts.join(QLatin1Char('.')));
}

std::optional<QString> numberListText(const QVariant& value, const QLocale& region) {
    const QList<double> numbers = numberList(value);
    if (numbers.isEmpty()) {
        // A single number is formatted alone. Anything that is neither a list nor a number gives
        // nullopt.
        return isNumber(value) ? std::optional(formatMetadataNumber(value.toDouble(), region))
                               : std::nullopt;
    }
    QStringList texts;
    for (const double number : numbers) {
        texts.append(formatMetadataNumber(number, region));
    }
    // For example, [512, 512, 512, 512] gives "512, 512, 512, 512".
    return texts.join(QStringLiteral(", "));
}

// "24–70 mm • f/2.8–4": shortest and longest focal length, then the widest apertures at each.
std::optional<QString> lensText(const QVariant& value, const QLocale& region) {
    const QList<double> numbers = numberList(value);
    // Fewer than four numbers fall back to plain list text. Beyond the first four, numbers are
    // ignored.
    if (numbers.size() < 4) {
        return numberListText(value, region);
    }
    // Equal ends collapse, so [50, 50, 1.8, 1.8] gives "50 mm • f/1.8".
    const auto range = [&region](double first, double second) {
        QString text = formatMetadataNumber(first, region);
        if (second != first) {
            text += QChar(0x2013) + formatMetadataNumber(second, region);
        }
        return text;
    };
    return range(numbers[0], numbers[1]) + QStringLiteral(" mm \u2022 f/") +
           range(numbers[2], numbers[3]);
}

std::optional<DNGMetadata> dngMetadata(const QVariantMap& dictionary, const QLocale& region) {
    if (dictionary.isEmpty()) {
        return std::nullopt;
    }
    DNGMetadata dng;
    dng.version = versionText(dictionary.value(PropertyKey::dngVersion));
    dng.backwardVersion = versionText(dictionary.value(PropertyKey::dngBackwardVersion));
    dng.uniqueCameraModel = textValue(dictionary, PropertyKey::uniqueCameraModel);
    dng.localizedCameraModel = textValue(dictionary, PropertyKey::localizedCameraModel);
    dng.cameraSerialNumber = textValue(dictionary, PropertyKey::cameraSerialNumber);
    dng.lensInfo = lensText(dictionary.value(PropertyKey::lensInfo), region);
    dng.blackLevel = numberListText(dictionary.value(PropertyKey::blackLevel), region);
    dng.whiteLevel = numberListText(dictionary.value(PropertyKey::whiteLevel), region);
    dng.baselineExposure = doubleValue(dictionary, PropertyKey::baselineExposure);
    // A dictionary holding only unrecognised or unusable keys gives no DNG record.
    if (dng == DNGMetadata{}) {
        return std::nullopt;
    }
    return dng;
}

// References are compared upper-cased: some writers store "s" and "w".
double signedCoordinate(double value, const QVariantMap& gps, const QString& referenceKey,
                        const QString& negativeReference) {
    const QVariant reference = gps.value(referenceKey);
    // A reference that is not a string leaves the value positive.
    const bool negative = reference.typeId() == QMetaType::QString &&
                          reference.toString().toUpper() == negativeReference;
    // The sign comes only from the reference. With reference "N", a stored -33.9 becomes 33.9.
    return negative ? -std::abs(value) : std::abs(value);
}

std::optional<PhotoLocationMetadata> locationMetadata(const QVariantMap& gps) {
    const auto latitude = doubleValue(gps, PropertyKey::latitude);
    const auto longitude = doubleValue(gps, PropertyKey::longitude);
    if (!latitude || !longitude) {
        return std::nullopt;
    }
    // NaN fails both comparisons, so it is tested the other way round.
    if (!(std::abs(*latitude) <= 90) || !(std::abs(*longitude) <= 180)) {
        return std::nullopt;
    }
    // Range checking is done on the magnitude before any sign is applied.
    PhotoLocationMetadata location;
    location.latitude =
        signedCoordinate(*latitude, gps, PropertyKey::latitudeRef, QStringLiteral("S"));
    location.longitude =
        signedCoordinate(*longitude, gps, PropertyKey::longitudeRef, QStringLiteral("W"));
    location.altitude = doubleValue(gps, PropertyKey::altitude);
    // An altitude reference of 1 makes the altitude negative. Any other value, or none, leaves it
    // positive.
    if (location.altitude && integerValue(gps, PropertyKey::altitudeRef) == 1) {
        location.altitude = -std::abs(*location.altitude);
    }
    location.direction = doubleValue(gps, PropertyKey::imgDirection);
    return location;
}

} // namespace

QString formatMetadataNumber(double value, const QLocale& region) {
    // Example: 2.8 rounds to 2.8. At three digits, scale 100 gives 2.8, so the count drops to two.
    // At two, scale 10 gives 2.8, so it drops to one. At one, scale 1 gives 3, which differs, so
    // the loop stops and the result is "2.8". For 1/3, the first test already differs (0.33), so
    // three digits stay and the result is "0.333".
    const double rounded = std::round(value * 1000) / 1000;
    int fractionDigits = 3;
    while (fractionDigits > 0) {
        const double scale = std::pow(10.0, fractionDigits - 1);
        if (std::round(rounded * scale) / scale != rounded) {
            break;
        }
        --fractionDigits;
    }
    return region.toString(rounded, 'f', fractionDigits);
}

PhotoMetadata extractMetadata(const ImageProperties& properties, const QLocale& region) {
    PhotoMetadata metadata;
    metadata.pixelWidth = integerValue(properties.top, PropertyKey::pixelWidth);
    metadata.pixelHeight = integerValue(properties.top, PropertyKey::pixelHeight);
    metadata.cameraMake = textValue(properties.tiff, PropertyKey::make);
    metadata.lensModel = textValue(properties.exif, PropertyKey::lensModel);
    metadata.capturedAt = textValue(properties.exif, PropertyKey::dateTimeOriginal);
    metadata.aperture = doubleValue(properties.exif, PropertyKey::fNumber);
    metadata.exposureTime = doubleValue(properties.exif, PropertyKey::exposureTime);
    metadata.iso = isoValue(properties.exif);
    metadata.focalLength = doubleValue(properties.exif, PropertyKey::focalLength);
    metadata.colorModel = textValue(properties.top, PropertyKey::colorModel);
    metadata.depth = integerValue(properties.top, PropertyKey::depth);
    metadata.profileName = textValue(properties.top, PropertyKey::profileName);
    metadata.location = locationMetadata(properties.gps);
    // Filled before the camera model because the fallback below reads it.
    metadata.dng = dngMetadata(properties.dng, region);
    metadata.cameraModel = textValue(properties.tiff, PropertyKey::model);
    if (!metadata.cameraModel && metadata.dng) {
        // The tiff Model wins. Otherwise the localized DNG model is used, then the unique one.
        metadata.cameraModel = metadata.dng->localizedCameraModel
                                   ? metadata.dng->localizedCameraModel
                                   : metadata.dng->uniqueCameraModel;
    }
    return metadata;
}
