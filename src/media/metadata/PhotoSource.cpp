/*
 * Reads what a photo carries (its Exif tags, pixel size, depth, colour model and colour profile
 * name), its embedded previews and its fully decoded pixels. The constructor opens the bytes once
 * and keeps the result in Parts. HEIF goes through libheif with a reader over FilePieces; every
 * other format goes through Exiv2, and Qt's QImageReader or LibRaw decode the pixels. properties()
 * first copies Exif tags through readExif, then adds a format-specific header reader. The preview
 * methods collect sized candidates, pick one with choosePreview, and pass it through
 * finishedPreview, which decodes it scaled, checks its shape and applies the Exif orientation.
 */
#include "media/metadata/PhotoSource.h"

#include "media/metadata/ColorProfileName.h"
#include "media/metadata/ImageOrientation.h"

#include <QBuffer>
#include <QImageReader>
#include <QVariantList>

#include <exiv2/exiv2.hpp>
#include <libheif/heif.h>
#include <libraw/libraw.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <string>
#include <vector>

namespace {

// These deleters let unique_ptr free each libheif object through the library's own release
// function, so every early return in the code below releases what was obtained.
struct HeifContextDeleter {
    void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HeifHandleDeleter {
    void operator()(heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct HeifImageDeleter {
    void operator()(heif_image* image) const { heif_image_release(image); }
};
using HeifContext = std::unique_ptr<heif_context, HeifContextDeleter>;
using HeifHandle = std::unique_ptr<heif_image_handle, HeifHandleDeleter>;
using HeifImage = std::unique_ptr<heif_image, HeifImageDeleter>;

// Converts element `index` of a numeric Exiv2 value to a double; for example, the rational 28/10
// gives 2.8. A zero denominator gives NaN instead of a division by zero, so the caller receives a
// number that is not finite.
double numberAt(const Exiv2::Value& value, long index) {
    switch (value.typeId()) {
    case Exiv2::unsignedRational: {
        const auto pair = static_cast<const Exiv2::URationalValue&>(value).value_.at(index);
        return pair.second == 0 ? std::numeric_limits<double>::quiet_NaN()
                                : double(pair.first) / double(pair.second);
    }
    case Exiv2::signedRational: {
        const Exiv2::Rational pair = value.toRational(index);
        return pair.second == 0 ? std::numeric_limits<double>::quiet_NaN()
                                : double(pair.first) / double(pair.second);
    }
    // Float types go through toFloat; every other type, meaning the integer ones that isNumeric
    // admits, goes through toLong.
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return value.toFloat(index);
    default:
        return double(value.toLong(index));
    }
}

// These are the TIFF types that numberAt knows how to convert. Strings, undefined bytes and any
// other type are not treated as numbers.
bool isNumeric(Exiv2::TypeId type) {
    switch (type) {
    case Exiv2::unsignedByte:
    case Exiv2::signedByte:
    case Exiv2::unsignedShort:
    case Exiv2::signedShort:
    case Exiv2::unsignedLong:
    case Exiv2::signedLong:
    case Exiv2::unsignedRational:
    case Exiv2::signedRational:
    case Exiv2::tiffFloat:
    case Exiv2::tiffDouble:
        return true;
    default:
        return false;
    }
}

// ASCII tags are padded with NUL bytes, so the text stops at the first one; for example,
// "Canon\0\0" gives "Canon". Without a NUL, the whole array is decoded as UTF-8.
QString textOfBytes(QByteArray bytes) {
    const qsizetype end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

// Copies the value's stored bytes, written in little-endian order when the type spans several
// bytes.
QByteArray rawBytes(const Exiv2::Value& value) {
    QByteArray bytes(value.size(), Qt::Uninitialized);
    value.copy(reinterpret_cast<Exiv2::byte*>(bytes.data()), Exiv2::littleEndian);
    return bytes;
}

// Text as text, numbers as one number or a list, undefined bytes as bytes.
QVariant propertyValue(const Exiv2::Value& value) {
    const Exiv2::TypeId type = value.typeId();
    if (type == Exiv2::asciiString || type == Exiv2::string) {
        return textOfBytes(rawBytes(value));
    }
    if (type == Exiv2::undefined) {
        return rawBytes(value);
    }
    // Other types give an invalid QVariant, and copyValue then leaves the key out.
    if (!isNumeric(type)) {
        return {};
    }
    // A single element becomes a plain double. Several elements become a list; for example,
    // LensInfo's four rationals give four numbers.
    if (value.count() == 1) {
        return numberAt(value, 0);
    }
    QVariantList numbers;
    for (long index = 0; index < value.count(); ++index) {
        numbers.append(numberAt(value, index));
    }
    return numbers;
}

// Some DNG writers store camera names as BYTE (UTF-8), as the format allows.
QVariant textPropertyValue(const Exiv2::Value& value) {
    // BYTE and UNDEFINED data are decoded as UTF-8 text, cut at the first NUL. Any other type is
    // treated as usual.
    if (value.typeId() == Exiv2::unsignedByte || value.typeId() == Exiv2::undefined) {
        return textOfBytes(rawBytes(value));
    }
    return propertyValue(value);
}

// Degrees, minutes and seconds as one decimal number of degrees.
QVariant degreesValue(const Exiv2::Value& value) {
    // At most three elements are used, and each one is divided by a unit 60 times larger than the
    // last. For example, 48, 51, 30 gives 48 + 51/60 + 30/3600 = 48.8583. The sign is not applied
    // here, because the hemisphere reference is stored under its own key.
    if (!isNumeric(value.typeId()) || value.count() < 1) {
        return {};
    }
    double degrees = 0;
    double unit = 1;
    for (long index = 0; index < std::min<long>(value.count(), 3); ++index) {
        degrees += numberAt(value, index) / unit;
        unit *= 60;
    }
    return degrees;
}

// The pointer leads into `exif` and stays valid only while that block is not changed.
const Exiv2::Exifdatum* findDatum(const Exiv2::ExifData& exif, const char* key) {
    const auto found = exif.findKey(Exiv2::ExifKey(key));
    return found == exif.end() ? nullptr : &*found;
}

// A key is inserted only when the tag exists and `convert` gives a valid value. A missing tag, or
// one that cannot be converted, leaves the dictionary as it was.
void copyValue(QVariantMap& dictionary, const QString& name, const Exiv2::ExifData& exif,
               const char* key, QVariant (*convert)(const Exiv2::Value&) = propertyValue) {
    if (const Exiv2::Exifdatum* datum = findDatum(exif, key)) {
        const QVariant value = convert(datum->value());
        if (value.isValid()) {
            dictionary.insert(name, value);
        }
    }
}

// The list is "Image" followed by SubImage1 to SubImage9, and IFD0 is always searched first. It is
// built once, on the first call; initialization of the static local is thread-safe.
const std::vector<std::string>& imageGroups() {
    static const std::vector<std::string> groups = [] {
        std::vector<std::string> names{"Image"};
        for (int index = 1; index <= 9; ++index) {
            names.push_back("SubImage" + std::to_string(index));
        }
        return names;
    }();
    return groups;
}

// The first image directory that carries `tag`: raw data tags of a DNG live in a SubIFD.
void copyFromAnyImage(QVariantMap& dictionary, const QString& name, const Exiv2::ExifData& exif,
                      const std::string& tag) {
    // The first group that has the tag wins, even when a later directory has it too. When no group
    // has it, nothing is inserted.
    for (const std::string& group : imageGroups()) {
        const std::string key = "Exif." + group + "." + tag;
        if (findDatum(exif, key.c_str())) {
            copyValue(dictionary, name, exif, key.c_str());
            return;
        }
    }
}

// The directory of the main image: a DNG keeps a thumbnail in IFD0 and its raw data in a
// SubIFD whose NewSubfileType is 0.
std::string primaryGroup(const Exiv2::ExifData& exif) {
    // The first directory whose NewSubfileType starts with 0 is taken as the main image. The count
    // check guards toLong(0) against an empty value. A plain TIFF that has no NewSubfileType
    // anywhere falls back to "Image".
    for (const std::string& group : imageGroups()) {
        const std::string key = "Exif." + group + ".NewSubfileType";
        const Exiv2::Exifdatum* datum = findDatum(exif, key.c_str());
        if (datum && datum->count() > 0 && datum->toLong(0) == 0) {
            return group;
        }
    }
    return "Image";
}

// Make and model come from IFD0 and the shooting data from the Exif sub-IFD. Latitude and
// longitude are stored as unsigned degrees beside their reference letters, and altitude beside its
// reference byte. Only the first Exif tag found is used for each key.
void readExif(const Exiv2::ExifData& exif, ImageProperties& properties) {
    namespace Key = PropertyKey;
    copyValue(properties.tiff, Key::make, exif, "Exif.Image.Make");
    copyValue(properties.tiff, Key::model, exif, "Exif.Image.Model");

    copyValue(properties.exif, Key::lensModel, exif, "Exif.Photo.LensModel");
    copyValue(properties.exif, Key::dateTimeOriginal, exif, "Exif.Photo.DateTimeOriginal");
    copyValue(properties.exif, Key::fNumber, exif, "Exif.Photo.FNumber");
    copyValue(properties.exif, Key::exposureTime, exif, "Exif.Photo.ExposureTime");
    copyValue(properties.exif, Key::isoSpeedRatings, exif, "Exif.Photo.ISOSpeedRatings");
    copyValue(properties.exif, Key::focalLength, exif, "Exif.Photo.FocalLength");

    copyValue(properties.gps, Key::latitude, exif, "Exif.GPSInfo.GPSLatitude", degreesValue);
    copyValue(properties.gps, Key::latitudeRef, exif, "Exif.GPSInfo.GPSLatitudeRef");
    copyValue(properties.gps, Key::longitude, exif, "Exif.GPSInfo.GPSLongitude", degreesValue);
    copyValue(properties.gps, Key::longitudeRef, exif, "Exif.GPSInfo.GPSLongitudeRef");
    copyValue(properties.gps, Key::altitude, exif, "Exif.GPSInfo.GPSAltitude");
    copyValue(properties.gps, Key::altitudeRef, exif, "Exif.GPSInfo.GPSAltitudeRef");
    copyValue(properties.gps, Key::imgDirection, exif, "Exif.GPSInfo.GPSImgDirection");

    copyValue(properties.dng, Key::dngVersion, exif, "Exif.Image.DNGVersion");
    copyValue(properties.dng, Key::dngBackwardVersion, exif, "Exif.Image.DNGBackwardVersion");
    copyValue(properties.dng, Key::uniqueCameraModel, exif, "Exif.Image.UniqueCameraModel",
              textPropertyValue);
    copyValue(properties.dng, Key::localizedCameraModel, exif, "Exif.Image.LocalizedCameraModel",
              textPropertyValue);
    copyValue(properties.dng, Key::cameraSerialNumber, exif, "Exif.Image.CameraSerialNumber",
              textPropertyValue);
    copyValue(properties.dng, Key::lensInfo, exif, "Exif.Image.LensInfo");
    copyValue(properties.dng, Key::baselineExposure, exif, "Exif.Image.BaselineExposure");
    copyFromAnyImage(properties.dng, Key::blackLevel, exif, "BlackLevel");
    copyFromAnyImage(properties.dng, Key::whiteLevel, exif, "WhiteLevel");
}

// TIFF-based files state their colour layout in the main image's directory.
void readTiffLayout(const Exiv2::ExifData& exif, ImageProperties& properties) {
    // Only the first BitsPerSample element is recorded as the depth; for example, 8, 8, 8 gives 8.
    // Width and height come from the main image's directory, not from a DNG's thumbnail in IFD0.
    const std::string group = primaryGroup(exif);
    const std::string prefix = "Exif." + group + ".";
    if (const auto* width = findDatum(exif, (prefix + "ImageWidth").c_str())) {
        properties.top.insert(PropertyKey::pixelWidth, double(width->toLong(0)));
    }
    if (const auto* height = findDatum(exif, (prefix + "ImageLength").c_str())) {
        properties.top.insert(PropertyKey::pixelHeight, double(height->toLong(0)));
    }
    if (const auto* bits = findDatum(exif, (prefix + "BitsPerSample").c_str())) {
        properties.top.insert(PropertyKey::depth, double(bits->toLong(0)));
    }
    const auto* photometric = findDatum(exif, (prefix + "PhotometricInterpretation").c_str());
    // When PhotometricInterpretation is missing it is taken as 2, which maps to "RGB". The values
    // 0 and 1 map to "Gray", 5 to "CMYK", 8 to "Lab", and any other value to "RGB".
    const long layout = photometric ? photometric->toLong(0) : 2;
    const char* model = layout == 0 || layout == 1 ? "Gray"
                        : layout == 5              ? "CMYK"
                        : layout == 8              ? "Lab"
                                                   : "RGB";
    properties.top.insert(PropertyKey::colorModel, QString::fromLatin1(model));
}

// Bits per channel of a Qt pixel format. Every format not listed counts as 8.
int bitsOfFormat(QImage::Format format) {
    switch (format) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
        return 1;
    case QImage::Format_Grayscale16:
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_RGBX16FPx4:
    case QImage::Format_RGBA16FPx4:
    case QImage::Format_RGBA16FPx4_Premultiplied:
        return 16;
    case QImage::Format_RGBX32FPx4:
    case QImage::Format_RGBA32FPx4:
    case QImage::Format_RGBA32FPx4_Premultiplied:
        return 32;
    default:
        return 8;
    }
}

bool isGray(QImage::Format format) {
    return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16 ||
           format == QImage::Format_Mono || format == QImage::Format_MonoLSB;
}

// For any other format an empty name is returned, so QImageReader detects the format from the
// content.
const char* qtFormatName(PhotoFormat format) {
    switch (format) {
    case PhotoFormat::jpeg:
        return "jpeg";
    case PhotoFormat::png:
        return "png";
    case PhotoFormat::webp:
        return "webp";
    case PhotoFormat::gif:
        return "gif";
    case PhotoFormat::bmp:
        return "bmp";
    case PhotoFormat::tiff:
        return "tiff";
    default:
        return "";
    }
}

// The header of a format Qt reads: pixel size as stored (before any orientation) and layout.
void readQtHeader(const QByteArray& bytes, PhotoFormat format, ImageProperties& properties) {
    // QBuffer needs a non-const array, so the bytes are copied first. Auto-transform stays off, so
    // size() reports the dimensions as stored.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format));
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    if (!size.isValid()) {
        // Without a readable header Qt's JPEG reader still reports a layout.
        return;
    }
    properties.top.insert(PropertyKey::pixelWidth, double(size.width()));
    properties.top.insert(PropertyKey::pixelHeight, double(size.height()));
    QImage::Format layout = reader.imageFormat();
    // Qt's WebP reader tells its layout only after decoding; WebP is always 8-bit colour.
    if (layout == QImage::Format_Invalid && format == PhotoFormat::webp) {
        layout = QImage::Format_RGB32;
    }
    if (layout != QImage::Format_Invalid) {
        properties.top.insert(PropertyKey::colorModel,
                              QString::fromLatin1(isGray(layout) ? "Gray" : "RGB"));
        properties.top.insert(PropertyKey::depth, double(bitsOfFormat(layout)));
    }
}

// Width and height are always recorded. Depth is recorded only when libheif reports a positive
// luma bit count. The profile name is recorded only when a raw ICC profile exists and
// colorProfileName recognises it.
void readHeifHeader(heif_image_handle* handle, ImageProperties& properties) {
    properties.top.insert(PropertyKey::pixelWidth, double(heif_image_handle_get_width(handle)));
    properties.top.insert(PropertyKey::pixelHeight, double(heif_image_handle_get_height(handle)));
    const int bits = heif_image_handle_get_luma_bits_per_pixel(handle);
    if (bits > 0) {
        properties.top.insert(PropertyKey::depth, double(bits));
    }
    // A monochrome image has no chroma planes.
    const bool gray = heif_image_handle_get_chroma_bits_per_pixel(handle) < 0;
    properties.top.insert(PropertyKey::colorModel, QString::fromLatin1(gray ? "Gray" : "RGB"));
    const size_t profileSize = heif_image_handle_get_raw_color_profile_size(handle);
    if (profileSize > 0) {
        QByteArray profile(qsizetype(profileSize), Qt::Uninitialized);
        heif_image_handle_get_raw_color_profile(handle, profile.data());
        if (const auto name = colorProfileName(profile)) {
            properties.top.insert(PropertyKey::profileName, *name);
        }
    }
}

// Decodes to 8-bit interleaved RGBA. Once `owned` holds the decoded image, every return releases
// it.
QImage imageOfHeif(heif_image_handle* handle) {
    heif_image* decoded = nullptr;
    const heif_error error = heif_decode_image(handle, &decoded, heif_colorspace_RGB,
                                               heif_chroma_interleaved_RGBA, nullptr);
    if (error.code != heif_error_Ok) {
        return {};
    }
    HeifImage owned(decoded);
    int stride = 0;
    const uint8_t* plane =
        heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
    if (!plane) {
        return {};
    }
    const int width = heif_image_get_width(decoded, heif_channel_interleaved);
    const int height = heif_image_get_height(decoded, heif_channel_interleaved);
    // The QImage only wraps libheif's plane, which is released when `owned` goes out of scope, so
    // copy() is needed to make the result own its pixels.
    return QImage(plane, width, height, stride, QImage::Format_RGBA8888).copy();
}

int longSide(QSize size) {
    return std::max(size.width(), size.height());
}

// `index` points into a vector kept by the caller, parallel to the candidates, that holds each
// candidate's data or handle.
struct PreviewCandidate {
    QSize size;
    int index = 0;
};

// The smallest candidate reaching `size`, else the largest when smaller ones are accepted.
std::optional<PreviewCandidate> choosePreview(std::vector<PreviewCandidate> candidates, int size,
                                              bool acceptSmaller) {
    // For example, with long sides 160, 640 and 1620: asking for 500 gives 640. Asking for 2000
    // gives 1620 when smaller previews are accepted, and none otherwise. When two candidates tie,
    // the first one is kept. An empty list gives none.
    std::optional<PreviewCandidate> best;
    for (const PreviewCandidate& candidate : candidates) {
        if (longSide(candidate.size) >= size &&
            (!best || longSide(candidate.size) < longSide(best->size))) {
            best = candidate;
        }
    }
    if (best || !acceptSmaller) {
        return best;
    }
    for (const PreviewCandidate& candidate : candidates) {
        if (!best || longSide(candidate.size) > longSide(best->size)) {
            best = candidate;
        }
    }
    return best;
}

// A null image, or one already within `size`, is returned unchanged. Otherwise the image is fitted
// into size × size; for example, 4000×3000 with size 1000 gives 1000×750.
QImage scaledDown(const QImage& image, int size) {
    if (image.isNull() || longSide(image.size()) <= size) {
        return image;
    }
    return image.scaled(QSize(size, size), Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Only the header is read. The format is detected from the content, and an invalid QSize means the
// header could not be read.
QSize encodedImageSize(const QByteArray& data) {
    QByteArray copy = data;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

// A camera that writes a thumbnail of another shape fills the rest with black bars on both
// sides; they are cut off. A bar is a row (or column) without a pixel brighter than this.
constexpr int barBrightness = 24;

// Bars are detected on an RGB32 copy, but the crop is taken from the original image. Rows are
// tried first: the bottom count is limited so it cannot overlap the top, and a crop happens only
// when both edges have bars and something remains. For example, a 160×120 image with 15 dark rows
// at the top and 15 at the bottom becomes 160×90. An image that is dark all over is returned
// unchanged.
QImage withoutLetterbox(const QImage& image) {
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    const auto isDark = [&](int x, int y) {
        const QRgb pixel = pixels.pixel(x, y);
        return std::max({qRed(pixel), qGreen(pixel), qBlue(pixel)}) <= barBrightness;
    };
    const auto isBarRow = [&](int y) {
        for (int x = 0; x < pixels.width(); ++x) {
            if (!isDark(x, y)) {
                return false;
            }
        }
        return true;
    };
    const auto isBarColumn = [&](int x) {
        for (int y = 0; y < pixels.height(); ++y) {
            if (!isDark(x, y)) {
                return false;
            }
        }
        return true;
    };
    int top = 0;
    while (top < pixels.height() && isBarRow(top)) {
        ++top;
    }
    int bottom = 0;
    while (bottom < pixels.height() - top && isBarRow(pixels.height() - 1 - bottom)) {
        ++bottom;
    }
    if (top > 0 && bottom > 0 && top + bottom < pixels.height()) {
        return image.copy(0, top, image.width(), image.height() - top - bottom);
    }
    int left = 0;
    while (left < pixels.width() && isBarColumn(left)) {
        ++left;
    }
    int right = 0;
    while (right < pixels.width() - left && isBarColumn(pixels.width() - 1 - right)) {
        ++right;
    }
    if (left > 0 && right > 0 && left + right < pixels.width()) {
        return image.copy(left, 0, image.width() - left - right, image.height());
    }
    return image;
}

// Within 2 %: a thumbnail's side is rounded to whole pixels.
bool hasShapeOf(QSize picture, QSize photo) {
    const double pictureRatio = double(picture.width()) * photo.height();
    const double photoRatio = double(photo.width()) * picture.height();
    return !picture.isEmpty() && !photo.isEmpty() &&
           std::abs(pictureRatio - photoRatio) <= 0.02 * photoRatio;
}

// Four bytes per pixel of the largest accepted photo, expressed in megabytes; this is the form
// Qt's allocation limit takes.
constexpr int allocationLimitMegabytes = int(largestPhotoPixels * 4 / (1024 * 1024));
// Exif of a HEIF file is a few dozen kilobytes; an item claiming more is not read.
constexpr size_t largestHeifExif = 4 * 1024 * 1024;

bool isPlausiblePhotoSize(QSize size) {
    return size.isValid() && qint64(size.width()) * size.height() <= largestPhotoPixels;
}

// A HEIF file for libheif of which only some pieces are at hand; the rest reads as zeros.
struct HeifStream {
    // This points at the owning PhotoSource's pieces_, so the stream is usable only while that
    // object exists.
    const FilePieces* pieces = nullptr;
    qint64 position = 0;
};

int64_t heifStreamPosition(void* stream) {
    return static_cast<HeifStream*>(stream)->position;
}

// A read that would pass the end of the file fails with a nonzero return and leaves the position
// unchanged. A read that ends exactly at the end of the file succeeds and advances the position by
// `size`.
int readHeifStream(void* data, size_t size, void* userData) {
    auto* stream = static_cast<HeifStream*>(userData);
    if (size > quint64(stream->pieces->fileSize() - stream->position)) {
        return 1;
    }
    stream->pieces->copy(stream->position, static_cast<char*>(data), qint64(size));
    stream->position += qint64(size);
    return 0;
}

// Any position from 0 up to and including the file size is accepted.
int seekHeifStream(int64_t position, void* userData) {
    auto* stream = static_cast<HeifStream*>(userData);
    if (position < 0 || position > stream->pieces->fileSize()) {
        return 1;
    }
    stream->position = position;
    return 0;
}

// The full file size is known from the start, so any size up to it counts as reached and anything
// larger as beyond the end of the file.
heif_reader_grow_status heifStreamReaches(int64_t size, void* userData) {
    return size <= static_cast<HeifStream*>(userData)->pieces->fileSize()
               ? heif_reader_grow_status_size_reached
               : heif_reader_grow_status_size_beyond_eof;
}

// Reader interface version 1. The callbacks are listed in the order of heif_reader's fields:
// position, read, seek and the size query.
const heif_reader heifStreamReader{1, heifStreamPosition, readHeifStream, seekHeifStream,
                                   heifStreamReaches};

// The Exif item of a HEIF image: four bytes that give the offset of the TIFF header, then
// the TIFF-structured block.
Exiv2::ExifData heifExif(heif_image_handle* handle) {
    Exiv2::ExifData exif;
    heif_item_id id = 0;
    if (heif_image_handle_get_list_of_metadata_block_IDs(handle, "Exif", &id, 1) != 1) {
        return exif;
    }
    const size_t size = heif_image_handle_get_metadata_size(handle, id);
    if (size < 4 || size > largestHeifExif) {
        return exif;
    }
    std::vector<Exiv2::byte> data(size);
    if (heif_image_handle_get_metadata(handle, id, data.data()).code != heif_error_Ok) {
        return exif;
    }
    // The offset is stored big-endian. An offset of 0 means the TIFF header starts right at byte
    // 4.
    const quint32 offset =
        quint32(data[0]) << 24 | quint32(data[1]) << 16 | quint32(data[2]) << 8 | quint32(data[3]);
    // Keeping the offset at or below size − 4 keeps the parsed length from going negative; an
    // offset equal to that limit gives an empty block.
    if (offset > size - 4) {
        return exif;
    }
    try {
        Exiv2::ExifParser::decode(exif, data.data() + 4 + offset, uint32_t(size - 4 - offset));
    } catch (const std::exception&) {
        exif.clear();
    }
    return exif;
}

// An empty handle means no thumbnail was chosen. `item` is the thumbnail's item id in the HEIF
// file.
struct HeifThumbnail {
    HeifHandle handle;
    heif_item_id item = 0;
};

// The smallest thumbnail item whose long side reaches `size` and that has the photo's shape.
HeifThumbnail heifThumbnail(heif_image_handle* primary, int size) {
    // With no primary image there is nothing to search, and an empty result is returned.
    if (!primary) {
        return {};
    }
    const QSize photo(heif_image_handle_get_width(primary), heif_image_handle_get_height(primary));
    const int count = heif_image_handle_get_number_of_thumbnails(primary);
    // A negative count from libheif is clamped to 0, so the vector is never given a negative size.
    std::vector<heif_item_id> ids(size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_thumbnail_IDs(primary, ids.data(), count);
    std::vector<HeifThumbnail> thumbnails;
    std::vector<PreviewCandidate> candidates;
    for (const heif_item_id id : ids) {
        heif_image_handle* thumbnail = nullptr;
        if (heif_image_handle_get_thumbnail(primary, id, &thumbnail).code != heif_error_Ok) {
            continue;
        }
        // The handle is kept before the shape check, so a candidate's index is its position in
        // `thumbnails`. Handles that are not chosen are released when that vector is destroyed.
        thumbnails.push_back({HeifHandle(thumbnail), id});
        const QSize stored(heif_image_handle_get_width(thumbnail),
                           heif_image_handle_get_height(thumbnail));
        if (hasShapeOf(stored, photo)) {
            candidates.push_back({stored, int(thumbnails.size() - 1)});
        }
    }
    // Smaller thumbnails are never accepted here, so a thumbnail below `size` gives an empty
    // result.
    const auto chosen = choosePreview(candidates, size, false);
    return chosen ? std::move(thumbnails.at(size_t(chosen->index))) : HeifThumbnail{};
}

// Develops raw data; at half size when that still covers the asked size, which is four times
// faster.
QImage developedRaw(const QByteArray& bytes, int maxPixelSize) {
    auto raw = std::make_unique<LibRaw>();
    if (raw->open_buffer(const_cast<char*>(bytes.constData()), size_t(bytes.size())) !=
        LIBRAW_SUCCESS) {
        return {};
    }
    // The raw size is checked against the pixel limit before anything is unpacked.
    if (!isPlausiblePhotoSize(QSize(raw->imgdata.sizes.raw_width, raw->imgdata.sizes.raw_height))) {
        return {};
    }
    const int rawLongSide = std::max(raw->imgdata.sizes.width, raw->imgdata.sizes.height);
    // For example, a long side of 6000 with a maximum of 1024 develops at half size, 3000, which
    // is still at least 1024. A maximum of 0 always develops at full size.
    raw->imgdata.params.half_size = maxPixelSize > 0 && rawLongSide >= 2 * maxPixelSize;
    raw->imgdata.params.use_camera_wb = 1;
    raw->imgdata.params.output_bps = 8;
    if (raw->unpack() != LIBRAW_SUCCESS || raw->dcraw_process() != LIBRAW_SUCCESS) {
        return {};
    }
    int error = 0;
    libraw_processed_image_t* developed = raw->dcraw_make_mem_image(&error);
    if (!developed) {
        return {};
    }
    QImage image;
    // Only an 8-bit, three-colour bitmap is turned into an image; any other output gives a null
    // image. The copy is needed because dcraw_clear_mem frees the buffer on the next line.
    if (developed->type == LIBRAW_IMAGE_BITMAP && developed->colors == 3 && developed->bits == 8) {
        image = QImage(developed->data, developed->width, developed->height, developed->width * 3,
                       QImage::Format_RGB888)
                    .copy();
    }
    LibRaw::dcraw_clear_mem(developed);
    return image;
}

} // namespace

// Runs once per process, even when called from several threads at once. The constructor calls it,
// so Exiv2's log is muted, its XMP parser is initialized and Qt's allocation limit is set before
// any photo is read.
void initializeImageLibraries() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
        QImageReader::setAllocationLimit(allocationLimitMegabytes);
    });
}

// For HEIF only heifStream, heif and primary are set; for other formats only exiv. Fields are
// destroyed in reverse order, so the primary handle goes before its context, and the context goes
// before the stream its reader points to.
struct PhotoSource::Parts {
    Exiv2::Image::AutoPtr exiv;
    // The Exif block: Exiv2's for the formats it opens, the Exif item's for HEIF.
    Exiv2::ExifData exif;
    HeifStream heifStream;
    HeifContext heif;
    HeifHandle primary;
};

// HEIF goes to libheif alone, which reads only the boxes and items it needs; Exiv2 would
// insist on every box of the whole file.
PhotoSource::PhotoSource(QByteArray bytes, PhotoFormat format, qint64 fileSize)
    : PhotoSource(FilePieces(std::move(bytes), fileSize), format) {}

// Only pieces_.head() reaches Exiv2 and Qt, while libheif reads from the whole pieces_ through
// heifStream.
PhotoSource::PhotoSource(FilePieces pieces, PhotoFormat format)
    : pieces_(std::move(pieces)), bytes_(pieces_.head()), format_(format),
      parts_(std::make_unique<Parts>()) {
    initializeImageLibraries();
    if (format_ == PhotoFormat::heif) {
        parts_->heifStream = HeifStream{&pieces_, 0};
        parts_->heif.reset(heif_context_alloc());
        // The size limit is passed as the square root of largestPhotoPixels, which libheif applies
        // to each side.
        heif_context_set_maximum_image_size_limit(parts_->heif.get(),
                                                  int(std::sqrt(double(largestPhotoPixels))));
        heif_image_handle* handle = nullptr;
        // If reading the file or getting the primary image fails, `primary` stays empty and every
        // later HEIF method returns an empty result.
        if (heif_context_read_from_reader(parts_->heif.get(), &heifStreamReader,
                                          &parts_->heifStream, nullptr)
                    .code == heif_error_Ok &&
            heif_context_get_primary_image_handle(parts_->heif.get(), &handle).code ==
                heif_error_Ok) {
            parts_->primary.reset(handle);
            parts_->exif = heifExif(handle);
        }
        return;
    }
    try {
        parts_->exiv = Exiv2::ImageFactory::open(
            reinterpret_cast<const Exiv2::byte*>(bytes_.constData()), long(bytes_.size()));
        if (parts_->exiv.get()) {
            parts_->exiv->readMetadata();
        }
    } catch (const std::exception&) {
        // A cut or damaged file keeps whatever was read before the fault.
    }
    // The Exif block is copied only after reading has stopped, so a partial read still supplies
    // its tags.
    if (parts_->exiv.get()) {
        parts_->exif = parts_->exiv->exifData();
    }
}

PhotoSource::~PhotoSource() = default;

// Exif tags are read first and the format's header values are added after. HEIF returns early,
// because its colour profile comes from readHeifHeader and there is no Exiv2 image. For other
// formats, a recognised ICC profile name from Exiv2 is stored under profileName.
ImageProperties PhotoSource::properties() const {
    ImageProperties properties;
    readExif(parts_->exif, properties);
    switch (format_) {
    case PhotoFormat::heif:
        if (parts_->primary) {
            readHeifHeader(parts_->primary.get(), properties);
        }
        return properties;
    case PhotoFormat::tiff:
    case PhotoFormat::dng:
        if (parts_->exiv.get()) {
            readTiffLayout(parts_->exiv->exifData(), properties);
        }
        break;
    default:
        readQtHeader(bytes_, format_, properties);
        break;
    }
    if (parts_->exiv.get() && parts_->exiv->iccProfileDefined()) {
        const Exiv2::DataBuf* profile = parts_->exiv->iccProfile();
        const QByteArray bytes(reinterpret_cast<const char*>(profile->pData_), profile->size_);
        if (const auto name = colorProfileName(bytes)) {
            properties.top.insert(PropertyKey::profileName, *name);
        }
    }
    return properties;
}

// For HEIF, `acceptSmaller` is ignored and only a thumbnail with the photo's shape that reaches
// `size` is used. For other formats, every Exiv2 preview is extracted and sized from its header,
// and unreadable or implausible ones are skipped.
std::optional<QImage> PhotoSource::embeddedPreview(int size, bool acceptSmaller) const {
    if (format_ == PhotoFormat::heif) {
        const HeifThumbnail thumbnail = heifThumbnail(parts_->primary.get(), size);
        const QImage image = thumbnail.handle ? imageOfHeif(thumbnail.handle.get()) : QImage();
        return image.isNull() ? std::nullopt : std::optional(scaledDown(image, size));
    }

    if (!parts_->exiv.get()) {
        return std::nullopt;
    }
    try {
        const Exiv2::PreviewManager manager(*parts_->exiv);
        const Exiv2::PreviewPropertiesList list = manager.getPreviewProperties();
        std::vector<QByteArray> previews;
        std::vector<PreviewCandidate> candidates;
        for (const Exiv2::PreviewProperties& properties : list) {
            const Exiv2::PreviewImage preview = manager.getPreviewImage(properties);
            QByteArray data(reinterpret_cast<const char*>(preview.pData()), preview.size());
            const QSize previewSize = encodedImageSize(data);
            if (previewSize.isEmpty() || !isPlausiblePhotoSize(previewSize)) {
                continue;
            }
            // `previews` and `candidates` grow together, so a candidate's index points to its
            // data.
            previews.push_back(std::move(data));
            candidates.push_back({previewSize, int(previews.size() - 1)});
        }
        const auto chosen = choosePreview(candidates, size, acceptSmaller);
        if (!chosen) {
            return std::nullopt;
        }
        return finishedPreview(previews.at(size_t(chosen->index)), chosen->size, size);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Returns the item id of the thumbnail that heifThumbnail picks for `size`, followed by every Exif
// metadata block of the primary image. The list is empty for formats other than HEIF, or when no
// thumbnail qualifies.
QList<quint32> PhotoSource::previewItems(int size) const {
    if (format_ != PhotoFormat::heif) {
        return {};
    }
    const HeifThumbnail thumbnail = heifThumbnail(parts_->primary.get(), size);
    if (!thumbnail.handle) {
        return {};
    }
    QList<quint32> items{thumbnail.item};
    const int count =
        heif_image_handle_get_number_of_metadata_blocks(parts_->primary.get(), "Exif");
    std::vector<heif_item_id> exif(size_t(std::max(count, 0)));
    heif_image_handle_get_list_of_metadata_block_IDs(parts_->primary.get(), "Exif", exif.data(),
                                                     count);
    items.append(QList<quint32>(exif.begin(), exif.end()));
    return items;
}

// Accepted only for JPEG and DNG sources that Exiv2 opened, and only when `jpeg` starts with the
// JPEG start-of-image marker FF D8. The Exiv2 check matters because finishedPreview reads the
// orientation from it.
std::optional<QImage> PhotoSource::separatePreview(const QByteArray& jpeg, int size,
                                                   bool acceptSmaller) const {
    if ((format_ != PhotoFormat::jpeg && format_ != PhotoFormat::dng) || !parts_->exiv.get() ||
        jpeg.size() < 2 || quint8(jpeg.at(0)) != 0xFF || quint8(jpeg.at(1)) != 0xD8) {
        return std::nullopt;
    }
    const QSize stored = encodedImageSize(jpeg);
    // A preview below `size` is refused unless smaller previews are accepted.
    if (stored.isEmpty() || !isPlausiblePhotoSize(stored) ||
        (longSide(stored) < size && !acceptSmaller)) {
        return std::nullopt;
    }
    try {
        return finishedPreview(jpeg, stored, size);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Decodes `data` scaled so that its long side is at most `size`, with auto-transform off so that
// the source photo's own Exif orientation is applied at the end. It dereferences parts_->exiv, so
// each caller checks first that Exiv2 opened the file.
std::optional<QImage> PhotoSource::finishedPreview(QByteArray data, QSize stored, int size) const {
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    if (longSide(stored) > size) {
        reader.setScaledSize(stored.scaled(size, size, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return std::nullopt;
    }
    // A camera's thumbnail shows the photo only when it has the photo's shape: without
    // bars, and not the shape the photo had before it was cropped.
    if (format_ == PhotoFormat::jpeg) {
        image = withoutLetterbox(image);
        // The bars are removed before the shape is compared with the stored size of the main JPEG;
        // a preview of a different shape gives none.
        if (!hasShapeOf(image.size(), encodedImageSize(bytes_))) {
            return std::nullopt;
        }
    }
    const auto orientation =
        parts_->exiv->exifData().findKey(Exiv2::ExifKey("Exif.Image.Orientation"));
    // Only the first element of the orientation tag is used, and 1 is used when the tag is absent.
    const int turn =
        orientation == parts_->exiv->exifData().end() ? 1 : int(orientation->toLong(0));
    return orientedImage(image, turn);
}

// HEIF decodes the primary image at full size and then scales it down. DNG may develop at half
// size and is then scaled down as well. Other formats are decoded by Qt with the orientation
// applied as it reads.
QImage PhotoSource::decodedImage(int maxPixelSize) const {
    switch (format_) {
    case PhotoFormat::heif:
        return parts_->primary ? scaledDown(imageOfHeif(parts_->primary.get()), maxPixelSize)
                               : QImage();
    case PhotoFormat::dng:
        return scaledDown(developedRaw(bytes_, maxPixelSize), maxPixelSize);
    default:
        break;
    }
    QByteArray data = bytes_;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, qtFormatName(format_));
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    // A header that is readable but implausibly large gives a null image. A header that cannot be
    // read still goes on to read(), limited by Qt's allocation limit.
    if (stored.isValid() && !isPlausiblePhotoSize(stored)) {
        return {};
    }
    // The decoder itself scales to fit maxPixelSize, so large images are not decoded at full size
    // first.
    if (stored.isValid() && longSide(stored) > maxPixelSize) {
        reader.setScaledSize(stored.scaled(maxPixelSize, maxPixelSize, Qt::KeepAspectRatio));
    }
    return reader.read();
}
