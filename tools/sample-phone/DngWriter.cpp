/*
 * Turns an ordinary picture into a DNG file. The main directory carries a small uncompressed RGB
 * thumbnail along with the camera, colour and version tags. Through its sub-IFDs it points to a
 * 16-bit RGGB mosaic synthesised from the picture and to a JPEG preview, and through its EXIF and
 * GPS pointers to the shot's settings and position. Each directory is a TiffDirectory filled by a
 * helper here, and writeTiff() serialises the whole tree into bytes.
 */
#include "DngWriter.h"

#include "JpegBytes.h"
#include "TiffTags.h"
#include "TiffWriter.h"

#include <QtEndian>
#include <cmath>

namespace {

namespace Gps {
// These numbers apply only inside the GPS directory, which writeDng attaches under the gpsIfd tag.
constexpr std::uint16_t versionId = 0;
constexpr std::uint16_t latitudeRef = 1;
constexpr std::uint16_t latitude = 2;
constexpr std::uint16_t longitudeRef = 3;
constexpr std::uint16_t longitude = 4;
constexpr std::uint16_t altitudeRef = 5;
constexpr std::uint16_t altitude = 6;
} // namespace Gps

// Raw samples span rawBlackLevel to rawWhiteLevel, and rawDirectory writes the same two bounds as
// the black and white level tags.
constexpr std::uint32_t rawBlackLevel = 256;
constexpr std::uint32_t rawWhiteLevel = 16383; // a 14-bit sensor
constexpr std::uint16_t d65Illuminant = 21;
constexpr std::uint32_t srgbPreview = 2;

double srgbToLinear(int component) {
    // Uses the sRGB decoding curve: a linear segment below the threshold and a power curve above
    // it. Example: 128 → 0.502 → ((0.502 + 0.055) / 1.055)^2.4 ≈ 0.216.
    const double value = component / 255.0;
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

// The camera's RGB is linear sRGB, so its matrix is the XYZ (D65) → linear sRGB one.
std::vector<ExifSignedRational> xyzToCameraMatrix() {
    // Each integer is later divided by 10000 and listed row by row, three rows of three.
    const int scaled[9] = {32406, -15372, -4986, -9689, 18758, 415, 557, -2040, 10570};
    std::vector<ExifSignedRational> matrix;
    for (const int value : scaled) {
        matrix.push_back({value, 10000});
    }
    return matrix;
}

// RGGB: red on even rows and columns, blue on odd ones, green between.
QByteArray bayerMosaic(const QImage& picture) {
    QByteArray data;
    // Reserves two bytes per pixel, one 16-bit sample each.
    data.reserve(static_cast<qsizetype>(picture.width()) * picture.height() * 2);
    for (int y = 0; y < picture.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = line[x];
            // Example: pixel (0,0) gives red, (1,0) and (0,1) give green, and (1,1) gives blue,
            // matching the 0,1,1,2 pattern declared in rawDirectory.
            const int component = (y % 2 == 0) ? (x % 2 == 0 ? qRed(pixel) : qGreen(pixel))
                                               : (x % 2 == 0 ? qGreen(pixel) : qBlue(pixel));
            // Maps the linear value onto the black-to-white range: 255 → 16383, 0 → 256, and 128 →
            // about 256 + 0.216 × 16127 ≈ 3740.
            const auto value = static_cast<std::uint16_t>(std::lround(
                rawBlackLevel + srgbToLinear(component) * (rawWhiteLevel - rawBlackLevel)));
            char bytes[2];
            // Each sample is stored low byte first.
            qToLittleEndian(value, bytes);
            data.append(bytes, 2);
        }
    }
    return data;
}

QByteArray rgbPixels(const QImage& image) {
    // Only width × 3 bytes of each scan line are copied, leaving out any padding Qt adds at line
    // ends.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    QByteArray data;
    for (int y = 0; y < rgb.height(); ++y) {
        data.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rgb.width() * 3);
    }
    return data;
}

QImage scaledToWidth(const QImage& image, int width) {
    return image.scaledToWidth(width, Qt::SmoothTransformation);
}

TiffDirectory rawDirectory(const QImage& picture) {
    TiffDirectory raw;
    // 0 marks the full-resolution image, while the thumbnail and the preview carry 1.
    raw.addLongs(Tag::newSubFileType, {0});
    raw.addLongs(Tag::imageWidth, {static_cast<std::uint32_t>(picture.width())});
    raw.addLongs(Tag::imageLength, {static_cast<std::uint32_t>(picture.height())});
    raw.addShorts(Tag::bitsPerSample, {16});
    raw.addShorts(Tag::compression, {1});
    raw.addShorts(Tag::photometric, {32803}); // colour filter array
    raw.addShorts(Tag::samplesPerPixel, {1});
    raw.addShorts(Tag::planarConfiguration, {1});
    raw.addShorts(Tag::cfaRepeatPatternDim, {2, 2});
    // The pattern values index cfaPlaneColor's red, green and blue, laid over the 2×2 tile set
    // just above.
    raw.addBytes(Tag::cfaPattern, {0, 1, 1, 2});
    raw.addBytes(Tag::cfaPlaneColor, {0, 1, 2});
    raw.addShorts(Tag::cfaLayout, {1});
    raw.addLongs(Tag::blackLevel, {rawBlackLevel});
    raw.addLongs(Tag::whiteLevel, {rawWhiteLevel});
    // A single strip holds all rows.
    raw.setStrip(bayerMosaic(picture), static_cast<std::uint32_t>(picture.height()));
    return raw;
}

TiffDirectory previewDirectory(const QImage& preview) {
    TiffDirectory directory;
    directory.addLongs(Tag::newSubFileType, {1});
    directory.addLongs(Tag::imageWidth, {static_cast<std::uint32_t>(preview.width())});
    directory.addLongs(Tag::imageLength, {static_cast<std::uint32_t>(preview.height())});
    directory.addShorts(Tag::bitsPerSample, {8, 8, 8});
    directory.addShorts(Tag::compression, {7}); // JPEG
    directory.addShorts(Tag::photometric, {6}); // YCbCr
    directory.addShorts(Tag::samplesPerPixel, {3});
    directory.addShorts(Tag::planarConfiguration, {1});
    directory.addLongs(Tag::previewColorSpace, {srgbPreview});
    directory.setStrip(jpegBytes(preview, 82), static_cast<std::uint32_t>(preview.height()));
    directory.markStripAsJpeg();
    return directory;
}

TiffDirectory exifDirectory(const PhotoShot& shot) {
    const CameraSettings& camera = shot.camera;
    TiffDirectory exif;
    // The exposure is stored as 1/denominator; for example, 125 becomes 1/125 s.
    exif.addRationals(Tag::exposureTime,
                      {{1, static_cast<std::uint32_t>(camera.exposureDenominator)}});
    exif.addRationals(Tag::fNumber, {exifRational(camera.fNumber, 100)});
    exif.addShorts(Tag::isoSpeed, {static_cast<std::uint16_t>(camera.iso)});
    exif.addUndefined(Tag::exifVersion, "0232");
    exif.addAscii(Tag::dateTimeOriginal, exifDateTime(shot.takenAt).toLatin1());
    exif.addAscii(Tag::offsetTimeOriginal, exifUtcOffset(shot.takenAt).toLatin1());
    exif.addRationals(Tag::focalLength, {exifRational(camera.focalLength, 100)});
    exif.addShorts(Tag::focalLength35mm, {static_cast<std::uint16_t>(camera.focalLength35mm)});
    exif.addAscii(Tag::lensMake, camera.make.toUtf8());
    exif.addAscii(Tag::lensModel, camera.lens.toUtf8());
    return exif;
}

TiffDirectory gpsDirectory(const GeoPosition& position) {
    TiffDirectory gps;
    gps.addBytes(Gps::versionId, {2, 3, 0, 0});
    // The sign becomes the reference letter, so a latitude or longitude of exactly 0 counts as N
    // or E.
    gps.addAscii(Gps::latitudeRef, position.latitude < 0 ? "S" : "N");
    gps.addRationals(Gps::latitude, exifDegrees(position.latitude));
    gps.addAscii(Gps::longitudeRef, position.longitude < 0 ? "W" : "E");
    gps.addRationals(Gps::longitude, exifDegrees(position.longitude));
    // Below sea level is marked by reference 1 with the magnitude stored, so −12.5 m gives 1 and
    // an altitude built from 12.5.
    gps.addBytes(Gps::altitudeRef, {static_cast<std::uint8_t>(position.altitude < 0 ? 1 : 0)});
    gps.addRationals(Gps::altitude, {exifRational(std::abs(position.altitude), 10)});
    return gps;
}

} // namespace

QByteArray writeDng(const QImage& picture, const PhotoShot& shot, DngLayout layout) {
    // Clearing the low bit rounds each size down to an even number, so every 2×2 RGGB tile is
    // complete; for example, 4033×3025 becomes 4032×3024. RGB32 supplies the 32-bit QRgb pixels
    // that bayerMosaic reads.
    const QImage scene = picture.convertToFormat(QImage::Format_RGB32)
                             .copy(0, 0, picture.width() & ~1, picture.height() & ~1);
    // The thumbnail is scaled from the cropped scene, keeping its aspect ratio.
    const QImage thumbnail = scaledToWidth(scene, layout.thumbnailWidth);
    const CameraSettings& camera = shot.camera;

    TiffDirectory first;
    first.addLongs(Tag::newSubFileType, {1}); // the main directory holds the thumbnail
    first.addLongs(Tag::imageWidth, {static_cast<std::uint32_t>(thumbnail.width())});
    first.addLongs(Tag::imageLength, {static_cast<std::uint32_t>(thumbnail.height())});
    first.addShorts(Tag::bitsPerSample, {8, 8, 8});
    first.addShorts(Tag::compression, {1});
    first.addShorts(Tag::photometric, {2}); // RGB
    first.addAscii(Tag::make, camera.make.toUtf8());
    first.addAscii(Tag::model, camera.model.toUtf8());
    first.addShorts(Tag::orientation, {1});
    first.addShorts(Tag::samplesPerPixel, {3});
    first.addShorts(Tag::planarConfiguration, {1});
    first.addAscii(Tag::software, "Pavrel sample phone");
    first.addAscii(Tag::dateTime, exifDateTime(shot.takenAt).toLatin1());
    first.addBytes(Tag::dngVersion, {1, 4, 0, 0});
    first.addBytes(Tag::dngBackwardVersion, {1, 1, 0, 0});
    first.addAscii(Tag::uniqueCameraModel, (camera.make + ' ' + camera.model).toUtf8());
    first.addSignedRationals(Tag::colorMatrix1, xyzToCameraMatrix());
    // Equal neutral values apply no white-balance shift to the mosaic.
    first.addRationals(Tag::asShotNeutral, {{1, 1}, {1, 1}, {1, 1}});
    first.addShorts(Tag::calibrationIlluminant1, {d65Illuminant});
    first.setStrip(rgbPixels(thumbnail), static_cast<std::uint32_t>(thumbnail.height()));
    // The sub-IFDs are listed with the raw mosaic first and the preview second.
    first.addDirectories(
        Tag::subIfds,
        {rawDirectory(scene), previewDirectory(scaledToWidth(scene, layout.previewWidth))});
    first.addDirectories(Tag::exifIfd, {exifDirectory(shot)});
    first.addDirectories(Tag::gpsIfd, {gpsDirectory(shot.position)});
    return writeTiff(first);
}
