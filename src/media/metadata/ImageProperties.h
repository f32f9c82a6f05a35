// The properties of one image as the file states them, before any rule is applied: a top-level
// dictionary and the Exif, TIFF, GPS and DNG dictionaries. Values keep the kind the file gave
// them: QString for text, double for one number, QVariantList of doubles for several numbers,
// QByteArray for undefined bytes. GPS positions are already in decimal degrees.
#pragma once

#include <QVariantMap>

struct ImageProperties {
    QVariantMap top;
    QVariantMap exif;
    QVariantMap tiff;
    QVariantMap gps;
    QVariantMap dng;
};

namespace PropertyKey {
inline const QString pixelWidth = QStringLiteral("PixelWidth");
inline const QString pixelHeight = QStringLiteral("PixelHeight");
inline const QString colorModel = QStringLiteral("ColorModel");
inline const QString depth = QStringLiteral("Depth");
inline const QString profileName = QStringLiteral("ProfileName");

inline const QString make = QStringLiteral("Make");
inline const QString model = QStringLiteral("Model");

inline const QString lensModel = QStringLiteral("LensModel");
inline const QString dateTimeOriginal = QStringLiteral("DateTimeOriginal");
inline const QString fNumber = QStringLiteral("FNumber");
inline const QString exposureTime = QStringLiteral("ExposureTime");
inline const QString isoSpeedRatings = QStringLiteral("ISOSpeedRatings");
inline const QString focalLength = QStringLiteral("FocalLength");

inline const QString latitude = QStringLiteral("Latitude");
inline const QString latitudeRef = QStringLiteral("LatitudeRef");
inline const QString longitude = QStringLiteral("Longitude");
inline const QString longitudeRef = QStringLiteral("LongitudeRef");
inline const QString altitude = QStringLiteral("Altitude");
inline const QString altitudeRef = QStringLiteral("AltitudeRef");
inline const QString imgDirection = QStringLiteral("ImgDirection");

inline const QString dngVersion = QStringLiteral("DNGVersion");
inline const QString dngBackwardVersion = QStringLiteral("DNGBackwardVersion");
inline const QString uniqueCameraModel = QStringLiteral("UniqueCameraModel");
inline const QString localizedCameraModel = QStringLiteral("LocalizedCameraModel");
inline const QString cameraSerialNumber = QStringLiteral("CameraSerialNumber");
inline const QString lensInfo = QStringLiteral("LensInfo");
inline const QString blackLevel = QStringLiteral("BlackLevel");
inline const QString whiteLevel = QStringLiteral("WhiteLevel");
inline const QString baselineExposure = QStringLiteral("BaselineExposure");
} // namespace PropertyKey
