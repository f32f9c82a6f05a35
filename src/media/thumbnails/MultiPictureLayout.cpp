/*
 * Finds the large preview that a multi-picture JPEG lists in its MPF index. indexSegment walks the
 * JPEG markers in `head` to the APP2 segment holding the index. A SegmentReader then checks that
 * segment's TIFF-style header, and entries reads the MP Entry list. multiPicturePreview places
 * each picture in the file and picks one. Reads are bounded by the segment and picture positions
 * by the file size, so a damaged index gives none.
 */
#include "media/thumbnails/MultiPictureLayout.h"

#include <vector>

namespace {

// Reads numbers of the index's byte order, each within the bytes of one segment.
class SegmentReader {
public:
    // Offsets passed to number count from `begin`, the byte-order mark. Reads never cross `end`.
    SegmentReader(const QByteArray& bytes, qint64 begin, qint64 end)
        : bytes_(bytes), begin_(begin), end_(end) {}

    // The mark is read big-endian regardless, so II gives 0x4949 and MM gives 0x4D4D. The 42 is
    // then read in the order just chosen.
    bool setByteOrder() {
        const std::optional<quint32> mark = number(0, 2, true);
        if (mark == 0x4949) {
            bigEndian_ = false;
        } else if (mark == 0x4D4D) {
            bigEndian_ = true;
        } else {
            return false;
        }
        return number(2, 2) == 42;
    }
    // `length` bytes at `offset` from the index's start, none past the segment.
    std::optional<quint32> number(qint64 offset, int length) const {
        return number(offset, length, bigEndian_);
    }
    qint64 size() const { return end_ - begin_; }

private:
    // Returns none for a read before the mark or past the segment. In a 20-byte segment, a 4-byte
    // read at 17 fails.
    std::optional<quint32> number(qint64 offset, int length, bool bigEndian) const {
        if (offset < 0 || offset + length > size()) {
            return std::nullopt;
        }
        quint32 value = 0;
        for (int index = 0; index < length; ++index) {
            const int shift = 8 * (bigEndian ? length - 1 - index : index);
            value |= quint32(quint8(bytes_.at(begin_ + offset + index))) << shift;
        }
        return value;
    }

    const QByteArray& bytes_;
    qint64 begin_;
    qint64 end_;
    bool bigEndian_ = true;
};

struct IndexSegment {
    // The index's offsets count from its byte-order mark.
    qint64 start = 0;
    qint64 end = 0;
};

// The APP2 segment that starts with "MPF\0", walking the segments from the start until the
// image data: FF D8, FF E1 <length> "Exif"…, FF E2 <length> "MPF\0" "MM\0*"….
std::optional<IndexSegment> indexSegment(const QByteArray& head) {
    if (head.size() < 2 || quint8(head.at(0)) != 0xFF || quint8(head.at(1)) != 0xD8) {
        return std::nullopt;
    }
    qint64 position = 2;
    while (position + 4 <= head.size()) {
        if (quint8(head.at(position)) != 0xFF) {
            return std::nullopt;
        }
        const quint8 marker = quint8(head.at(position + 1));
        // FF FF is a fill byte, so the walk moves one byte on and reads the next FF as the
        // marker's start.
        if (marker == 0xFF) {
            ++position;
            continue;
        }
        // Start of scan or end of image: the index must come before the image data.
        if (marker == 0xDA || marker == 0xD9) {
            return std::nullopt;
        }
        const qint64 length =
            qint64(quint8(head.at(position + 2))) << 8 | quint8(head.at(position + 3));
        // The length counts its own two bytes but not the marker. FF E2 at 2 with length 16 ends
        // at 20.
        const qint64 end = position + 2 + length;
        if (length < 2 || end > head.size()) {
            return std::nullopt;
        }
        static const QByteArray signature("MPF\0", 4);
        // The segment needs room for the length, the signature and an 8-byte header. The index
        // starts 8 bytes in, past FF, the marker, the length and the signature.
        if (marker == 0xE2 && length >= 2 + 4 + 8 && head.mid(position + 4, 4) == signature) {
            return IndexSegment{position + 8, end};
        }
        position = end;
    }
    return std::nullopt;
}

struct Entry {
    quint32 attributes = 0;
    qint64 offset = 0;
    qint64 length = 0;
};

// The MP Entry tag's 16-byte entries: attributes, size, offset (from the byte-order mark; 0
// for the first picture, which starts the file), two dependent-picture numbers.
std::optional<std::vector<Entry>> entries(const SegmentReader& index) {
    constexpr quint32 entryTag = 0xB002;
    constexpr quint32 undefinedType = 7;
    constexpr qint64 entrySize = 16;
    // The directory offset follows the mark and the 42, and the field count opens the directory.
    const std::optional<quint32> directory = index.number(4, 4);
    const std::optional<quint32> count = directory ? index.number(*directory, 2) : std::nullopt;
    if (!count) {
        return std::nullopt;
    }
    // Fields are 12 bytes each. Only the first MP Entry tag found is used.
    for (quint32 field = 0; field < *count; ++field) {
        const qint64 at = qint64(*directory) + 2 + 12 * qint64(field);
        const std::optional<quint32> tag = index.number(at, 2);
        if (!tag) {
            return std::nullopt;
        }
        if (*tag != entryTag) {
            continue;
        }
        const std::optional<quint32> type = index.number(at + 2, 2);
        const std::optional<quint32> bytes = index.number(at + 4, 4);
        const std::optional<quint32> where = index.number(at + 8, 4);
        // The list must be of the accepted type and a whole number of 16-byte entries, so at least
        // one.
        if (type != undefinedType || !bytes || !where || *bytes % entrySize != 0 || *bytes <= 4) {
            return std::nullopt;
        }
        std::vector<Entry> list;
        for (qint64 entry = *where; entry < qint64(*where) + *bytes; entry += entrySize) {
            const std::optional<quint32> attributes = index.number(entry, 4);
            const std::optional<quint32> length = index.number(entry + 4, 4);
            const std::optional<quint32> offset = index.number(entry + 8, 4);
            if (!attributes || !length || !offset) {
                return std::nullopt;
            }
            // The file holds the length before the offset, but Entry stores the offset first.
            list.push_back({*attributes, *offset, *length});
        }
        return list;
    }
    return std::nullopt;
}

// The long side a large thumbnail's class stands for; none for every other kind of picture.
std::optional<int> previewClassSide(quint32 attributes) {
    // Only the low 24 bits are compared.
    switch (attributes & 0xFFFFFF) {
    case 0x010001:
        return 640;
    case 0x010002:
        return 1920;
    default:
        return std::nullopt;
    }
}

bool overlaps(const FileStretch& one, const FileStretch& other) {
    return one.offset < other.offset + other.length && other.offset < one.offset + one.length;
}

} // namespace

std::optional<FileStretch> multiPicturePreview(const QByteArray& head, qint64 fileSize, int size) {
    const std::optional<IndexSegment> segment = indexSegment(head);
    if (!segment) {
        return std::nullopt;
    }
    SegmentReader index(head, segment->start, segment->end);
    if (!index.setByteOrder()) {
        return std::nullopt;
    }
    const std::optional<std::vector<Entry>> list = entries(index);
    if (!list) {
        return std::nullopt;
    }
    // Where each picture lies in the file; the first one starts it.
    std::vector<FileStretch> stretches;
    for (const Entry& entry : *list) {
        // Offsets count from the mark, so a segment start of 30 and an offset of 5000 give file
        // offset 5030. Offset 0 stays at 0, the first picture.
        stretches.push_back({entry.offset == 0 ? 0 : segment->start + entry.offset, entry.length});
    }
    std::optional<FileStretch> chosen;
    int chosenSide = 0;
    for (size_t candidate = 0; candidate < list->size(); ++candidate) {
        const std::optional<int> side = previewClassSide(list->at(candidate).attributes);
        const FileStretch stretch = stretches.at(candidate);
        // There is no fallback to a smaller class: with size 2000, even a 1920 preview gives none.
        if (!side || *side < size || list->at(candidate).offset == 0 || stretch.length < 4 ||
            stretch.length > largestMultiPicturePreview || stretch.offset < segment->end ||
            stretch.offset + stretch.length > fileSize) {
            continue;
        }
        bool clear = true;
        // The first picture, at 0, takes part, so a preview lying within the main image's bytes is
        // rejected.
        for (size_t other = 0; other < stretches.size(); ++other) {
            clear = clear && (other == candidate || !overlaps(stretch, stretches.at(other)));
        }
        // The smaller class wins, and within a class the fewer bytes. With size 600, a 640 preview
        // beats a 1920 one.
        if (clear && (!chosen || *side < chosenSide ||
                      (*side == chosenSide && stretch.length < chosen->length))) {
            chosen = stretch;
            chosenSide = *side;
        }
    }
    return chosen;
}
