/*
 * Serialises PhotoMetadata to compact JSON and back, and hashes a location. Writing skips absent
 * fields and refuses the whole record if any number is NaN or infinite, since JSON cannot hold
 * them. One finite flag is shared by reference across the top-level writer and the nested location
 * and DNG writers. Reading is strict: a present key of the wrong type, a non-whole or oversized
 * integer, or a bad nested object fails the whole decode rather than dropping that field.
 */
#include "media/metadata/PhotoMetadata.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

// The has_value flags are hashed too, so an absent altitude and an altitude of 0 feed different
// inputs.
size_t qHash(const PhotoLocationMetadata& location, size_t seed) {
    return qHashMulti(seed, location.latitude, location.longitude, location.altitude.value_or(0),
                      location.altitude.has_value(), location.direction.value_or(0),
                      location.direction.has_value());
}

namespace {

// Collects the fields of one object; remembers whether any number was not finite.
class ObjectWriter {
public:
    // Holds a reference, so the flag must outlive the writer.
    explicit ObjectWriter(bool& finite) : finite_(finite) {}

    void text(const char* key, const std::optional<QString>& value) {
        if (value) {
            object_.insert(QLatin1String(key), *value);
        }
    }
    void integer(const char* key, const std::optional<qint64>& value) {
        if (value) {
            object_.insert(QLatin1String(key), *value);
        }
    }
    void number(const char* key, const std::optional<double>& value) {
        if (!value) {
            return;
        }
        // Once false, the flag stays false.
        finite_ = finite_ && std::isfinite(*value);
        // Inserted even when not finite. The caller throws the result away through the flag.
        object_.insert(QLatin1String(key), *value);
    }
    void object(const char* key, const std::optional<QJsonObject>& value) {
        if (value) {
            object_.insert(QLatin1String(key), *value);
        }
    }

    QJsonObject result() const { return object_; }

private:
    bool& finite_;
    QJsonObject object_;
};

QJsonObject locationObject(const PhotoLocationMetadata& location, bool& finite) {
    ObjectWriter writer(finite);
    writer.number("latitude", location.latitude);
    writer.number("longitude", location.longitude);
    writer.number("altitude", location.altitude);
    writer.number("direction", location.direction);
    return writer.result();
}

QJsonObject dngObject(const DNGMetadata& dng, bool& finite) {
    ObjectWriter writer(finite);
    writer.text("version", dng.version);
    writer.text("backwardVersion", dng.backwardVersion);
    writer.text("uniqueCameraModel", dng.uniqueCameraModel);
    writer.text("localizedCameraModel", dng.localizedCameraModel);
    writer.text("cameraSerialNumber", dng.cameraSerialNumber);
    writer.text("lensInfo", dng.lensInfo);
    writer.text("blackLevel", dng.blackLevel);
    writer.text("whiteLevel", dng.whiteLevel);
    writer.number("baselineExposure", dng.baselineExposure);
    return writer.result();
}

// Reads the fields of one object; any present key of the wrong type fails the whole value.
class ObjectReader {
public:
    explicit ObjectReader(const QJsonObject& object) : object_(object) {}

    bool valid() const { return valid_; }

    std::optional<QString> text(const char* key) {
        const QJsonValue value = object_.value(QLatin1String(key));
        // Only a missing key is absent. An explicit JSON null is present and not a string, so it
        // marks the object invalid.
        if (value.isUndefined()) {
            return std::nullopt;
        }
        valid_ = valid_ && value.isString();
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    }
    std::optional<double> number(const char* key) {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined()) {
            return std::nullopt;
        }
        valid_ = valid_ && value.isDouble();
        return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
    }
    std::optional<qint64> integer(const char* key) {
        // number has already marked a non-number invalid.
        const std::optional<double> value = number(key);
        if (!value) {
            return std::nullopt;
        }
        // Beyond 9.0e15, doubles near 2^53 stop holding every integer exactly. A value such as
        // 4000.5 also fails.
        if (std::trunc(*value) != *value || std::abs(*value) > 9.0e15) {
            valid_ = false;
            return std::nullopt;
        }
        return static_cast<qint64>(*value);
    }
    std::optional<QJsonObject> object(const char* key) {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined()) {
            return std::nullopt;
        }
        valid_ = valid_ && value.isObject();
        return value.isObject() ? std::optional(value.toObject()) : std::nullopt;
    }

private:
    // A reference, so the reader must not outlive the object it reads.
    const QJsonObject& object_;
    bool valid_ = true;
};

std::optional<PhotoLocationMetadata> readLocation(const QJsonObject& object) {
    ObjectReader reader(object);
    // All four keys are read before the check, so a wrong type in altitude or direction also fails
    // the location.
    const auto latitude = reader.number("latitude");
    const auto longitude = reader.number("longitude");
    PhotoLocationMetadata location;
    location.altitude = reader.number("altitude");
    location.direction = reader.number("direction");
    // Both coordinates are required. Altitude and direction may be absent.
    if (!reader.valid() || !latitude || !longitude) {
        return std::nullopt;
    }
    location.latitude = *latitude;
    location.longitude = *longitude;
    return location;
}

std::optional<DNGMetadata> readDNG(const QJsonObject& object) {
    ObjectReader reader(object);
    DNGMetadata dng;
    dng.version = reader.text("version");
    dng.backwardVersion = reader.text("backwardVersion");
    dng.uniqueCameraModel = reader.text("uniqueCameraModel");
    dng.localizedCameraModel = reader.text("localizedCameraModel");
    dng.cameraSerialNumber = reader.text("cameraSerialNumber");
    dng.lensInfo = reader.text("lensInfo");
    dng.blackLevel = reader.text("blackLevel");
    dng.whiteLevel = reader.text("whiteLevel");
    dng.baselineExposure = reader.number("baselineExposure");
    // An empty dng object decodes to an all-absent DNGMetadata rather than nullopt.
    return reader.valid() ? std::optional(dng) : std::nullopt;
}

} // namespace

std::optional<QByteArray> encodePhotoMetadata(const PhotoMetadata& metadata) {
    // Shared with locationObject and dngObject through the writers, so a non-finite nested number
    // also fails the encode.
    bool finite = true;
    ObjectWriter writer(finite);
    writer.integer("pixelWidth", metadata.pixelWidth);
    writer.integer("pixelHeight", metadata.pixelHeight);
    writer.text("cameraMake", metadata.cameraMake);
    writer.text("cameraModel", metadata.cameraModel);
    writer.text("lensModel", metadata.lensModel);
    writer.text("capturedAt", metadata.capturedAt);
    writer.number("aperture", metadata.aperture);
    writer.number("exposureTime", metadata.exposureTime);
    writer.integer("iso", metadata.iso);
    writer.number("focalLength", metadata.focalLength);
    writer.text("colorModel", metadata.colorModel);
    writer.integer("depth", metadata.depth);
    writer.text("profileName", metadata.profileName);
    if (metadata.location) {
        writer.object("location", locationObject(*metadata.location, finite));
    }
    if (metadata.dng) {
        writer.object("dng", dngObject(*metadata.dng, finite));
    }
    if (!finite) {
        return std::nullopt;
    }
    // Compact output keeps the cached .json files small.
    return QJsonDocument(writer.result()).toJson(QJsonDocument::Compact);
}

std::optional<PhotoMetadata> decodePhotoMetadata(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // Text that parses but is not an object, such as an array, is rejected.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    ObjectReader reader(object);
    PhotoMetadata metadata;
    metadata.pixelWidth = reader.integer("pixelWidth");
    metadata.pixelHeight = reader.integer("pixelHeight");
    metadata.cameraMake = reader.text("cameraMake");
    metadata.cameraModel = reader.text("cameraModel");
    metadata.lensModel = reader.text("lensModel");
    metadata.capturedAt = reader.text("capturedAt");
    metadata.aperture = reader.number("aperture");
    metadata.exposureTime = reader.number("exposureTime");
    metadata.iso = reader.integer("iso");
    metadata.focalLength = reader.number("focalLength");
    metadata.colorModel = reader.text("colorModel");
    metadata.depth = reader.integer("depth");
    metadata.profileName = reader.text("profileName");
    // A "location" that is not an object yields nullopt here but marks the reader invalid, which
    // the final check catches.
    if (const auto location = reader.object("location")) {
        metadata.location = readLocation(*location);
        if (!metadata.location) {
            return std::nullopt;
        }
    }
    if (const auto dng = reader.object("dng")) {
        metadata.dng = readDNG(*dng);
        if (!metadata.dng) {
            return std::nullopt;
        }
    }
    // Keys not read above are ignored. Only the known keys decide validity.
    return reader.valid() ? std::optional(metadata) : std::nullopt;
}
