#include "media/thumbnails/ThumbnailGeneration.h"

#include "media/metadata/MetadataExtraction.h"
#include "media/metadata/PhotoSource.h"
#include "media/thumbnails/HeifLayout.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace {

constexpr int jpegQuality = 82;
constexpr int fullSizeFloor = 4096;
constexpr qint64 jpegHeaderLimit = 256 * 1024;

quint8 byteAt(const QByteArray& bytes, qint64 index) {
    return static_cast<quint8>(bytes.at(index));
}

bool isFrameHeader(quint8 marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// Where a JPEG's frame header (SOFn) ends, walking the segments from the start:
// FF D8, then FF E1 <length> "Exif"…, FF DB <length> …, FF C0 <length> <size>. When the walk
// needs a segment the prefix does not hold, as many bytes as the cap allows; none for bytes
// that are not a JPEG.
std::optional<qint64> jpegHeaderBytes(const QByteArray& prefix) {
    if (prefix.size() < 2 || byteAt(prefix, 0) != 0xFF || byteAt(prefix, 1) != 0xD8) {
        return std::nullopt;
    }
    qint64 position = 2;
    while (true) {
        if (position + 4 > prefix.size()) {
            return jpegHeaderLimit;
        }
        if (byteAt(prefix, position) != 0xFF) {
            return std::nullopt;
        }
        const quint8 marker = byteAt(prefix, position + 1);
        if (marker == 0xFF) {
            ++position;
            continue;
        }
        const qint64 end =
            position + 2 +
            (qint64(byteAt(prefix, position + 2)) << 8 | byteAt(prefix, position + 3));
        if (isFrameHeader(marker)) {
            return end;
        }
        if (marker == 0xDA) {
            return std::nullopt;
        }
        position = end;
    }
}

} // namespace

qint64 previewPrefixBytes(PhotoFormat format) {
    switch (format) {
    case PhotoFormat::dng:
        return 4 * 1024 * 1024;
    case PhotoFormat::heif:
    case PhotoFormat::jpeg:
        return 64 * 1024;
    default:
        return 0;
    }
}

qint64 previewPrefixBytesNeeded(PhotoFormat format, const QByteArray& prefix) {
    if (format == PhotoFormat::heif) {
        const std::optional<qint64> needed = heifPreviewBytes(prefix);
        return needed && *needed <= heifPreviewBytesLimit ? std::max<qint64>(*needed, prefix.size())
                                                          : prefix.size();
    }
    if (format != PhotoFormat::jpeg) {
        return prefix.size();
    }
    const std::optional<qint64> header = jpegHeaderBytes(prefix);
    if (!header) {
        return prefix.size();
    }
    return std::min<qint64>(std::max<qint64>(*header, prefix.size()), jpegHeaderLimit);
}

std::optional<GeneratedThumbnail> thumbnailFromPrefix(const QByteArray& prefix, PhotoFormat format,
                                                      int size, qint64 fileSize) {
    if (prefix.isEmpty() || size < 1) {
        return std::nullopt;
    }
    // A HEIF index points into the whole file, whose other items stay where they are: the
    // prefix serves when it holds the index and the thumbnail and Exif items.
    if (format == PhotoFormat::heif) {
        const std::optional<qint64> needed = heifPreviewBytes(prefix);
        if (!needed || *needed > prefix.size()) {
            return std::nullopt;
        }
    }
    const PhotoSource source(prefix, format, fileSize);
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

std::optional<GeneratedThumbnail> thumbnailFromSeparatePreview(const QByteArray& head,
                                                               const QByteArray& preview,
                                                               PhotoFormat format, int size) {
    if (size < 1) {
        return std::nullopt;
    }
    const PhotoSource source(head, format);
    const std::optional<QImage> image = source.separatePreview(preview, size);
    if (!image) {
        return std::nullopt;
    }
    const std::optional<QByteArray> data = jpegData(*image);
    if (!data) {
        return std::nullopt;
    }
    return GeneratedThumbnail{*image, *data, extractMetadata(source.properties())};
}

std::optional<GeneratedThumbnail> thumbnailFromFile(const QString& path, PhotoFormat format,
                                                    int size) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestPhotoFileBytes) {
        return std::nullopt;
    }
    return thumbnailFromBytes(file.readAll(), format, size);
}

std::optional<GeneratedThumbnail> thumbnailFromBytes(const QByteArray& bytes, PhotoFormat format,
                                                     int size) {
    const PhotoSource source(bytes, format);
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
