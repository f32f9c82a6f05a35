#include "media/thumbnails/ThumbnailGeneration.h"

#include "media/metadata/MetadataExtraction.h"
#include "media/metadata/PhotoSource.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace {
constexpr int jpegQuality = 82;
constexpr int fullSizeFloor = 4096;
} // namespace

qint64 previewPrefixBytes(PhotoFormat format) {
    switch (format) {
    case PhotoFormat::dng:
        return 4 * 1024 * 1024;
    // A JPEG's Exif block is at most 64 KiB, but other blocks (ICC, XMP) may come first.
    case PhotoFormat::jpeg:
    case PhotoFormat::heif:
        return 256 * 1024;
    default:
        return 0;
    }
}

std::optional<GeneratedThumbnail> thumbnailFromPrefix(const QByteArray& prefix, PhotoFormat format,
                                                      int size) {
    if (prefix.isEmpty() || size < 1) {
        return std::nullopt;
    }
    const PhotoSource source(prefix, format);
    const std::optional<QImage> preview = source.embeddedPreview(size, format == PhotoFormat::dng);
    if (!preview) {
        return std::nullopt;
    }
    const std::optional<QByteArray> data = jpegData(*preview);
    if (!data) {
        return std::nullopt;
    }
    return GeneratedThumbnail{*preview, *data, extractMetadata(source.properties())};
}

std::optional<GeneratedThumbnail> thumbnailFromFile(const QString& path, PhotoFormat format,
                                                    int size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const PhotoSource source(file.readAll(), format);
    const PhotoMetadata metadata = extractMetadata(source.properties());
    const int effectiveSize = effectiveThumbnailSize(size, metadata);
    std::optional<QImage> image;
    if (format == PhotoFormat::dng && size >= 1) {
        image = source.embeddedPreview(effectiveSize, true);
    }
    if (!image) {
        const QImage decoded = source.decodedImage(effectiveSize);
        if (decoded.isNull()) {
            return std::nullopt;
        }
        image = decoded;
    }
    const std::optional<QByteArray> data = jpegData(*image);
    if (!data) {
        return std::nullopt;
    }
    return GeneratedThumbnail{*image, *data, metadata};
}

int effectiveThumbnailSize(int requestedSize, const PhotoMetadata& metadata) {
    if (requestedSize >= 1) {
        return requestedSize;
    }
    const qint64 longSide =
        std::max(metadata.pixelWidth.value_or(0), metadata.pixelHeight.value_or(0));
    return int(std::clamp<qint64>(longSide, fullSizeFloor, std::numeric_limits<int>::max()));
}

std::optional<QByteArray> jpegData(const QImage& image) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(jpegQuality);
    if (!writer.write(image) || data.isEmpty()) {
        return std::nullopt;
    }
    return data;
}
