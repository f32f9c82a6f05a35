// What a photo says about itself: size, camera, exposure, colour, capture time, position and
// the DNG tags, each field absent when the file does not carry it. The cache stores the JSON
// form beside each thumbnail.
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

struct PhotoLocationMetadata {
    // Degrees, north and east positive.
    double latitude = 0;
    double longitude = 0;
    // Metres, negative below sea level.
    std::optional<double> altitude;
    // The direction the camera faced, in degrees, as stored.
    std::optional<double> direction;

    bool operator==(const PhotoLocationMetadata&) const = default;
};

size_t qHash(const PhotoLocationMetadata& location, size_t seed = 0);

struct DNGMetadata {
    std::optional<QString> version;
    std::optional<QString> backwardVersion;
    std::optional<QString> uniqueCameraModel;
    std::optional<QString> localizedCameraModel;
    std::optional<QString> cameraSerialNumber;
    std::optional<QString> lensInfo;
    std::optional<QString> blackLevel;
    std::optional<QString> whiteLevel;
    std::optional<double> baselineExposure;

    bool operator==(const DNGMetadata&) const = default;
};

struct PhotoMetadata {
    std::optional<qint64> pixelWidth;
    std::optional<qint64> pixelHeight;
    std::optional<QString> cameraMake;
    std::optional<QString> cameraModel;
    std::optional<QString> lensModel;
    // Exif's "yyyy:MM:dd HH:mm:ss", local time without zone, exactly as stored.
    std::optional<QString> capturedAt;
    std::optional<double> aperture;
    std::optional<double> exposureTime;
    std::optional<qint64> iso;
    std::optional<double> focalLength;
    std::optional<QString> colorModel;
    std::optional<qint64> depth;
    std::optional<QString> profileName;
    std::optional<PhotoLocationMetadata> location;
    std::optional<DNGMetadata> dng;

    bool operator==(const PhotoMetadata&) const = default;
};

// Compact JSON with the field names as keys and absent fields left out. None when a number is
// not finite: JSON cannot carry it, and the cache then skips storing the value.
std::optional<QByteArray> encodePhotoMetadata(const PhotoMetadata& metadata);

// None when the text is not a JSON object of this form: a key of the wrong type, or a location
// without latitude or longitude, rejects the whole value.
std::optional<PhotoMetadata> decodePhotoMetadata(const QByteArray& json);
