/*
 * Turns a photo's bytes into a JPEG thumbnail plus metadata along paths of growing cost.
 * thumbnailFromPrefix works from the file's first bytes, whose length previewPrefixBytes and then
 * previewPrefixBytesNeeded decide. When it gives none, previewPlace names the stretches that hold
 * a preview, or more of a DNG's index, and thumbnailFromPieces decodes the preview once they are
 * held. thumbnailFromFile and thumbnailFromBytes decode the whole file, with size 0 widened by
 * effectiveThumbnailSize. Every path ends in generated or jpegData, so each thumbnail carries JPEG
 * bytes at one quality.
 */
#include "media/thumbnails/ThumbnailGeneration.h"

#include "media/metadata/MetadataExtraction.h"
#include "media/metadata/PhotoSource.h"
#include "media/thumbnails/DngLayout.h"
#include "media/thumbnails/HeifLayout.h"
#include "media/thumbnails/MultiPictureLayout.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>

namespace {

constexpr int jpegQuality = 82;
// The smallest long side a whole-image request gets, so a photo stating no pixel size (0 × 0) is
// still decoded at 4096.
constexpr int fullSizeFloor = 4096;
// Caps how far into a JPEG the quick path reads for the frame header; it is also the answer when
// the walk runs off the prefix, since the real end is not known yet.
constexpr qint64 jpegHeaderLimit = 256 * 1024;

quint8 byteAt(const QByteArray& bytes, qint64 index) {
    return static_cast<quint8>(bytes.at(index));
}

bool isFrameHeader(quint8 marker) {
    // C4, C8 and CC fall in the frame-header range but the JPEG standard gives them to Huffman
    // tables, a reserved code and arithmetic-coding conditions, so they are walked past like other
    // segments.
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
        // The next marker and its two-byte length are not all in the prefix, so the true end
        // cannot be known and the cap is asked for.
        if (position + 4 > prefix.size()) {
            return jpegHeaderLimit;
        }
        if (byteAt(prefix, position) != 0xFF) {
            return std::nullopt;
        }
        const quint8 marker = byteAt(prefix, position + 1);
        // FF bytes may pad before a marker; stepping one byte lets FF FF C0 still find C0.
        if (marker == 0xFF) {
            ++position;
            continue;
        }
        // The big-endian length counts itself but not the marker, so a segment at 2 with length
        // 0x0011 ends at 2 + 2 + 17 = 21.
        const qint64 end =
            position + 2 +
            (qint64(byteAt(prefix, position + 2)) << 8 | byteAt(prefix, position + 3));
        if (isFrameHeader(marker)) {
            // This end may lie past the prefix; previewPrefixBytesNeeded caps it.
            return end;
        }
        if (marker == 0xDA) {
            // Start of scan: image data follows with no frame header seen, so the walk gives up.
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
        const std::optional<qint64> needed = heifIndexEnd(prefix);
        // A HEIF index ending past heifIndexBytesLimit is not chased; the quick path then works
        // with the prefix it has.
        return needed && *needed <= heifIndexBytesLimit ? std::max<qint64>(*needed, prefix.size())
                                                        : prefix.size();
    }
    if (format != PhotoFormat::jpeg) {
        return prefix.size();
    }
    const std::optional<qint64> header = jpegHeaderBytes(prefix);
    if (!header) {
        return prefix.size();
    }
    // Example: a 64 KiB prefix whose frame header ends at 90 000 asks for 90 000; one ending at
    // 300 000, or a walk cut short by the prefix, asks for 262 144.
    return std::min<qint64>(std::max<qint64>(*header, prefix.size()), jpegHeaderLimit);
}

namespace {

// A missing preview and a failed encode both give none; the metadata comes from the same source as
// the image.
std::optional<GeneratedThumbnail> generated(const PhotoSource& source,
                                            const std::optional<QImage>& image) {
    if (!image) {
        return std::nullopt;
    }
    const std::optional<QByteArray> data = jpegData(*image);
    if (!data) {
        return std::nullopt;
    }
    return GeneratedThumbnail{*image, *data, extractMetadata(source.properties())};
}

bool holdsAll(const FilePieces& pieces, const PreviewPlace& place) {
    return pieces.missing(place.stretches).isEmpty();
}

} // namespace

std::optional<GeneratedThumbnail> thumbnailFromPrefix(const QByteArray& prefix, PhotoFormat format,
                                                      int size, qint64 fileSize) {
    // A whole-image request (size 0) gets nothing here; only thumbnailFromBytes widens it.
    if (prefix.isEmpty() || size < 1) {
        return std::nullopt;
    }
    const FilePieces pieces(prefix, fileSize);
    // A HEIF index points into the whole file, whose other items stay where they are.
    if (format == PhotoFormat::heif) {
        // HEIF goes through previewPlace and thumbnailFromPieces even here, with the prefix as the
        // only held piece.
        const std::optional<PreviewPlace> place = previewPlace(pieces, format, size);
        return place && holdsAll(pieces, *place) ? thumbnailFromPieces(pieces, format, size)
                                                 : std::nullopt;
    }
    const PhotoSource source(prefix, format, fileSize);
    // false: only a preview whose long side reaches `size` is taken first.
    if (auto exact = generated(source, source.embeddedPreview(size, false))) {
        return exact;
    }
    // A raw photo's smaller preview serves when no larger one lies further in.
    if (format == PhotoFormat::dng) {
        const std::optional<PreviewPlace> place = previewPlace(pieces, format, size);
        // The smaller preview serves when the file names no other place, or when the place named
        // is a preview already held; an index still to read may lead to a larger one.
        if (!place || (!place->isIndex && holdsAll(pieces, *place))) {
            return generated(source, source.embeddedPreview(size, true));
        }
    }
    return std::nullopt;
}

std::optional<PreviewPlace> previewPlace(const FilePieces& pieces, PhotoFormat format, int size) {
    switch (format) {
    case PhotoFormat::jpeg: {
        const auto stretch = multiPicturePreview(pieces.head(), pieces.fileSize(), size);
        return stretch ? std::optional(PreviewPlace{{*stretch}, false}) : std::nullopt;
    }
    case PhotoFormat::dng:
        return dngPreview(pieces, size);
    case PhotoFormat::heif: {
        // The item numbers come from the source's reading of the index; an empty list means no
        // item serves and no place is given.
        const QList<quint32> items = PhotoSource(pieces, format).previewItems(size);
        const auto stretches =
            items.isEmpty() ? std::nullopt : heifItemData(pieces.head(), pieces.fileSize(), items);
        return stretches ? std::optional(PreviewPlace{*stretches, false}) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<GeneratedThumbnail> thumbnailFromPieces(const FilePieces& pieces, PhotoFormat format,
                                                      int size) {
    if (size < 1) {
        return std::nullopt;
    }
    // HEIF decodes from all the pieces, its items lying in several stretches; the other formats
    // need exactly one preview stretch.
    if (format == PhotoFormat::heif) {
        const PhotoSource source(pieces, format);
        return generated(source, source.embeddedPreview(size, false));
    }
    const std::optional<PreviewPlace> place = previewPlace(pieces, format, size);
    // An index place means more must be read before a preview can be decoded.
    if (!place || place->isIndex || place->stretches.size() != 1) {
        return std::nullopt;
    }
    const std::optional<QByteArray> preview = pieces.bytes(place->stretches.first());
    if (!preview) {
        return std::nullopt;
    }
    const PhotoSource source(pieces.head(), format);
    // The head holds the metadata; for a DNG, true lets a preview smaller than `size` serve.
    return generated(source, source.separatePreview(*preview, size, format == PhotoFormat::dng));
}

std::optional<GeneratedThumbnail> thumbnailFromFile(const QString& path, PhotoFormat format,
                                                    int size) {
    QFile file(path);
    // The size check comes before readAll, so a file over 1 GiB is never loaded.
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestPhotoFileBytes) {
        return std::nullopt;
    }
    return thumbnailFromBytes(file.readAll(), format, size);
}

std::optional<GeneratedThumbnail> thumbnailFromBytes(const QByteArray& bytes, PhotoFormat format,
                                                     int size) {
    const PhotoSource source(bytes, format);
    // Metadata is read first because a size-0 request takes its pixel size from it.
    const PhotoMetadata metadata = extractMetadata(source.properties());
    const int effectiveSize = effectiveThumbnailSize(size, metadata);
    std::optional<QImage> image;
    // A DNG tries its embedded preview, smaller ones included, before a full decode; a size-0
    // request skips it.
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

// Example: size 0 for a 6000 × 4000 photo gives 6000; for 3000 × 2000, or a photo stating no size,
// 4096.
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
    // Encoding goes to memory through the buffer; an empty result counts as a failure too.
    if (!writer.write(image) || data.isEmpty()) {
        return std::nullopt;
    }
    return data;
}
