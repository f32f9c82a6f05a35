/*
 * Builds test photos in memory. Qt paints and JPEG-encodes the pictures, and Exiv2 writes Exif
 * into JPEG files or encodes a bare Exif block. libheif encodes HEIC with an optional thumbnail,
 * Exif and XMP padding, and TIFF directories are assembled by hand into a DNG holding a Bayer
 * mosaic and JPEG previews. A multi-picture JPEG is made by splicing an APP2 index into a primary
 * JPEG and appending further JPEGs, with each offset computed from the final layout. Most helpers
 * return bytes; the Exif writers work on a file at a path.
 */
#include "PhotoFixtures.h"
#include "LocalTestFiles.h"

#include "HeicWriter.h"
#include "JpegBytes.h"
#include "TiffTags.h"
#include "TiffWriter.h"

#include <QFile>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <libheif/heif.h>

#include <cstring>
#include <memory>
#include <stdexcept>

QImage quarteredPicture(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    // With odd sizes the right and bottom quarters get the extra pixel: a width of 5 gives 2 red
    // columns and 3 green ones.
    const int halfWidth = size.width() / 2;
    const int halfHeight = size.height() / 2;
    painter.fillRect(0, 0, halfWidth, halfHeight, Qt::red);
    painter.fillRect(halfWidth, 0, size.width() - halfWidth, halfHeight, Qt::green);
    painter.fillRect(0, halfHeight, halfWidth, size.height() - halfHeight, Qt::blue);
    painter.fillRect(halfWidth, halfHeight, size.width() - halfWidth, size.height() - halfHeight,
                     Qt::yellow);
    return image;
}

QImage grainyPicture(QSize size) {
    QImage picture = quarteredPicture(size);
    // A fixed seed gives the same grain on every run, so the encoded sizes stay repeatable.
    QRandomGenerator grain(3);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The value 0..63 is put into the red, green and blue bytes alike, flipping up to the
            // six low bits of each channel and leaving the top byte untouched.
            line[x] ^= grain.bounded(64u) * 0x010101u;
        }
    }
    return picture;
}

QByteArray plainJpeg(const QImage& picture) {
    return jpegBytes(picture, 90);
}

QByteArray grainyCameraJpeg(QSize size) {
    // The temporary folder is removed when the function returns, after the bytes have been read
    // back.
    QTemporaryDir folder;
    const QString path = folder.filePath("camera.jpg");
    writeJpegWithExif(
        path, grainyPicture(size),
        [](Exiv2::ExifData& exif) { exif["Exif.Image.Make"] = "Testmaker"; }, 120);
    return readFile(path);
}

void writeExif(const QString& path, const std::function<void(Exiv2::ExifData&)>& fill) {
    auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    // Existing metadata is read first so `fill` edits it instead of starting from nothing.
    image->readMetadata();
    Exiv2::ExifData exif = image->exifData();
    fill(exif);
    image->setExifData(exif);
    image->writeMetadata();
}

void writeJpegWithExif(const QString& path, const QImage& picture,
                       const std::function<void(Exiv2::ExifData&)>& fill, int thumbnailSide) {
    writeFile(path, jpegBytes(picture, 90));
    // The thumbnail is set after the caller's `fill` has run.
    writeExif(path, [&](Exiv2::ExifData& exif) {
        fill(exif);
        if (thumbnailSide > 0) {
            // Fitting into a square of thumbnailSide keeps the aspect ratio, so the long side
            // equals thumbnailSide: 400×300 with 120 gives 120×90.
            const QImage thumbnail = picture.scaled(thumbnailSide, thumbnailSide,
                                                    Qt::KeepAspectRatio, Qt::SmoothTransformation);
            const QByteArray bytes = jpegBytes(thumbnail, 80);
            Exiv2::ExifThumb(exif).setJpegThumbnail(
                reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        }
    });
}

QByteArray exifBlock(const std::function<void(Exiv2::ExifData&)>& fill) {
    Exiv2::ExifData exif;
    fill(exif);
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, exif);
    return QByteArray(reinterpret_cast<const char*>(blob.data()), qsizetype(blob.size()));
}

namespace {

// Turns a failed libheif call into an exception naming the step and carrying libheif's message.
void check(const heif_error& error, const char* step) {
    if (error.code != heif_error_Ok) {
        throw std::runtime_error(std::string("HEIC ") + step + ": " + error.message);
    }
}

heif_image* heifImageOf(const QImage& picture) {
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    check(heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB,
                            heif_chroma_interleaved_RGB, &image),
          "image");
    check(heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8),
          "plane");
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are copied one at a time because the plane's stride can be wider than width × 3 bytes.
    for (int y = 0; y < rgb.height(); ++y) {
        std::memcpy(plane + ptrdiff_t(y) * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    }
    return image;
}

heif_error writeToBuffer(heif_context*, const void* data, size_t size, void* userdata) {
    // libheif may hand the output over in several pieces; each is appended to the QByteArray
    // passed as userdata.
    static_cast<QByteArray*>(userdata)->append(static_cast<const char*>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, ""};
}

} // namespace

QByteArray heicBytes(const QImage& picture, int thumbnailSide, const QByteArray& exif,
                     qint64 paddingBeforeThumbnail) {
    if (!heicEncoderAvailable()) {
        throw std::runtime_error("this libheif cannot encode HEVC");
    }
    // The context, encoder, image and handle are held by unique_ptrs with libheif's release
    // functions, so each is released when a later check() throws.
    std::unique_ptr<heif_context, void (*)(heif_context*)> context(heif_context_alloc(),
                                                                   heif_context_free);
    heif_encoder* encoder = nullptr;
    check(heif_context_get_encoder_for_format(context.get(), heif_compression_HEVC, &encoder),
          "encoder");
    std::unique_ptr<heif_encoder, void (*)(heif_encoder*)> ownedEncoder(encoder,
                                                                        heif_encoder_release);
    check(heif_encoder_set_lossy_quality(encoder, 60), "quality");
    std::unique_ptr<heif_image, void (*)(const heif_image*)> image(heifImageOf(picture),
                                                                   heif_image_release);
    heif_image_handle* handle = nullptr;
    check(heif_context_encode_image(context.get(), image.get(), encoder, nullptr, &handle),
          "encoding");
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> ownedHandle(
        handle, heif_image_handle_release);
    if (paddingBeforeThumbnail > 0) {
        const QByteArray padding(paddingBeforeThumbnail, ' ');
        check(heif_context_add_XMP_metadata(context.get(), handle, padding.constData(),
                                            int(padding.size())),
              "XMP");
    }
    if (thumbnailSide > 0) {
        heif_image_handle* thumbnail = nullptr;
        check(heif_context_encode_thumbnail(context.get(), image.get(), handle, encoder, nullptr,
                                            thumbnailSide, &thumbnail),
              "thumbnail");
        // Only the returned handle is released; the thumbnail item stays in the context and is
        // written with it.
        heif_image_handle_release(thumbnail);
    }
    if (!exif.isEmpty()) {
        check(heif_context_add_exif_metadata(context.get(), handle, exif.constData(),
                                             int(exif.size())),
              "Exif");
    }
    QByteArray bytes;
    // The first field is the writer API version, 1.
    heif_writer writer{1, writeToBuffer};
    check(heif_context_write(context.get(), &writer, &bytes), "writing");
    return bytes;
}

namespace {

// RGGB: each 2×2 block samples red, green, green, blue of the picture.
QByteArray bayerMosaic(const QImage& picture) {
    QByteArray data;
    // Two bytes per sample, one sample per pixel.
    data.reserve(qsizetype(picture.width()) * picture.height() * 2);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int channel = (y % 2 == 0) ? (x % 2 == 0 ? qRed(pixel) : qGreen(pixel))
                                             : (x % 2 == 0 ? qGreen(pixel) : qBlue(pixel));
            // Scaling by 60 maps the channel range 0..255 onto 0..15300, the white level
            // handMadeDng declares. Each sample is stored low byte first, as the little-endian DNG
            // expects.
            const std::uint16_t value = std::uint16_t(channel * 60);
            data.append(char(value & 0xff));
            data.append(char(value >> 8));
        }
    }
    return data;
}

} // namespace

namespace {

// A reduced-resolution directory holding `scene` as a JPEG of long side `side`.
TiffDirectory jpegPreviewDirectory(const QImage& scene, int side) {
    const QImage preview = scene.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    TiffDirectory directory;
    directory.addLongs(Tag::newSubFileType, {1});
    directory.addLongs(Tag::imageWidth, {std::uint32_t(preview.width())});
    directory.addLongs(Tag::imageLength, {std::uint32_t(preview.height())});
    directory.addShorts(Tag::bitsPerSample, {8, 8, 8});
    directory.addShorts(Tag::compression, {7});
    directory.addShorts(Tag::photometric, {6});
    directory.addShorts(Tag::samplesPerPixel, {3});
    directory.setStrip(jpegBytes(preview, 85), std::uint32_t(preview.height()));
    directory.markStripAsJpeg();
    return directory;
}

} // namespace

QByteArray handMadeDng(const QImage& picture, int previewSide, int headThumbnailSide) {
    // Width and height are rounded down to even numbers so the mosaic holds whole 2×2 blocks:
    // 101×75 becomes 100×74.
    const QImage scene = picture.convertToFormat(QImage::Format_RGB32)
                             .copy(0, 0, picture.width() & ~1, picture.height() & ~1);
    TiffDirectory raw;
    raw.addLongs(Tag::newSubFileType, {0});
    raw.addLongs(Tag::imageWidth, {std::uint32_t(scene.width())});
    raw.addLongs(Tag::imageLength, {std::uint32_t(scene.height())});
    raw.addShorts(Tag::bitsPerSample, {16});
    raw.addShorts(Tag::compression, {1});
    raw.addShorts(Tag::photometric, {32803});
    raw.addShorts(Tag::samplesPerPixel, {1});
    raw.addShorts(Tag::planarConfiguration, {1});
    raw.addAscii(Tag::make, "Testmaker");
    raw.addAscii(Tag::model, "Raw One");
    raw.addShorts(Tag::cfaRepeatPatternDim, {2, 2});
    raw.addBytes(Tag::cfaPattern, {0, 1, 1, 2});
    raw.addBytes(Tag::cfaPlaneColor, {0, 1, 2});
    raw.addShorts(Tag::cfaLayout, {1});
    raw.addBytes(Tag::dngVersion, {1, 4, 0, 0});
    raw.addAscii(Tag::uniqueCameraModel, "Testmaker Raw One");
    raw.addLongs(Tag::blackLevel, {0});
    raw.addLongs(Tag::whiteLevel, {15300});
    raw.addSignedRationals(Tag::colorMatrix1, {{10000, 10000},
                                               {0, 10000},
                                               {0, 10000},
                                               {0, 10000},
                                               {10000, 10000},
                                               {0, 10000},
                                               {0, 10000},
                                               {0, 10000},
                                               {10000, 10000}});
    raw.addRationals(Tag::asShotNeutral, {{1, 1}, {1, 1}, {1, 1}});
    raw.addShorts(Tag::calibrationIlluminant1, {21});
    raw.setStrip(bayerMosaic(scene), std::uint32_t(scene.height()));
    std::vector<TiffDirectory> previews;
    if (previewSide > 0) {
        previews.push_back(jpegPreviewDirectory(scene, previewSide));
    }
    // Without a head thumbnail the raw directory comes first, and the preview, if any, is its
    // SubIFD.
    if (headThumbnailSide <= 0) {
        if (!previews.empty()) {
            raw.addDirectories(Tag::subIfds, previews);
        }
        return writeTiff(raw);
    }
    TiffDirectory first = jpegPreviewDirectory(scene, headThumbnailSide);
    first.addAscii(Tag::make, "Testmaker");
    first.addAscii(Tag::model, "Raw One");
    first.addBytes(Tag::dngVersion, {1, 4, 0, 0});
    first.addAscii(Tag::uniqueCameraModel, "Testmaker Raw One");
    // The raw directory goes in front so the SubIFD list reads raw mosaic, then preview.
    previews.insert(previews.begin(), raw);
    first.addDirectories(Tag::subIfds, previews);
    return writeTiff(first);
}

namespace {

// Writes the low `length` bytes of value, most significant first: 0x1234 with length 2 gives 0x12
// then 0x34.
void appendBigEndian(QByteArray& bytes, quint32 value, int length) {
    for (int index = length - 1; index >= 0; --index) {
        bytes += char((value >> (8 * index)) & 0xFF);
    }
}

// Where the segments after SOI that come before the index (JFIF, Exif) end.
qsizetype afterLeadingSegments(const QByteArray& jpeg) {
    // Starts after the two-byte SOI and skips each segment whose marker byte is APP0 or APP1. A
    // segment's big-endian length counts its own two bytes but not the two marker bytes, hence the
    // added 2.
    qsizetype position = 2;
    while (quint8(jpeg.at(position + 1)) == 0xE0 || quint8(jpeg.at(position + 1)) == 0xE1) {
        position +=
            2 + (qsizetype(quint8(jpeg.at(position + 2))) << 8 | quint8(jpeg.at(position + 3)));
    }
    return position;
}

} // namespace

QByteArray multiPictureJpeg(const QByteArray& primary, const std::vector<ListedPicture>& pictures) {
    const quint32 count = quint32(pictures.size() + 1);
    // The entries' offset within the index is 50: 8 bytes of header, a 2-byte tag count, three
    // 12-byte tags and a 4-byte next-directory offset. The 16-byte picture entries follow there.
    constexpr quint32 entriesAt = 8 + 2 + 3 * 12 + 4;
    // The APP2 length field counts itself (2), "MPF\0" (4) and the index, but not the 2 marker
    // bytes.
    const quint32 segmentLength = 2 + 4 + entriesAt + 16 * count;
    const qsizetype insertAt = afterLeadingSegments(primary);
    // Entry offsets count from the "MM" that follows the marker, the length field and "MPF\0", 8
    // bytes past insertAt.
    const qsizetype byteOrderMark = insertAt + 8;
    // The primary's size includes the inserted segment and its marker. A 1000-byte primary with
    // one listed picture gives count 2, segmentLength 2 + 4 + 50 + 32 = 88 and primarySize 1090;
    // with insertAt 20, the first appended picture is stated at 1090 - 28 = 1062.
    const quint32 primarySize = quint32(primary.size() + 2 + segmentLength);

    QByteArray index("MM\0\x2A", 4);
    appendBigEndian(index, 8, 4);
    appendBigEndian(index, 3, 2);
    appendBigEndian(index, 0xB000, 2);
    appendBigEndian(index, 7, 2);
    appendBigEndian(index, 4, 4);
    index += "0100";
    appendBigEndian(index, 0xB001, 2);
    appendBigEndian(index, 4, 2);
    appendBigEndian(index, 1, 4);
    appendBigEndian(index, count, 4);
    appendBigEndian(index, 0xB002, 2);
    appendBigEndian(index, 7, 2);
    appendBigEndian(index, 16 * count, 4);
    appendBigEndian(index, entriesAt, 4);
    // A next-directory offset of 0 makes this the index's only directory.
    appendBigEndian(index, 0, 4);
    // The primary's own entry: attributes, its size, offset 0 and a zero final word.
    appendBigEndian(index, 0x20030000, 4);
    appendBigEndian(index, primarySize, 4);
    appendBigEndian(index, 0, 4);
    appendBigEndian(index, 0, 4);
    // Each appended picture starts where the previous one ends, the first right after the primary.
    // A stated offset or length changes only the entry, never the bytes appended.
    qsizetype next = primarySize;
    for (const ListedPicture& picture : pictures) {
        appendBigEndian(index, picture.attributes, 4);
        appendBigEndian(index, picture.statedLength.value_or(quint32(picture.jpeg.size())), 4);
        appendBigEndian(index, picture.statedOffset.value_or(quint32(next - byteOrderMark)), 4);
        appendBigEndian(index, 0, 4);
        next += picture.jpeg.size();
    }

    QByteArray segment("\xFF\xE2", 2);
    appendBigEndian(segment, segmentLength, 2);
    segment += QByteArray("MPF\0", 4) + index;
    // The segment goes after the leading JFIF and Exif segments, and the listed pictures follow
    // the primary's last byte in list order.
    QByteArray file = primary.left(insertAt) + segment + primary.mid(insertAt);
    for (const ListedPicture& picture : pictures) {
        file += picture.jpeg;
    }
    return file;
}
