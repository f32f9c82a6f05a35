/*
 * Finds a DNG's embedded JPEG previews by walking its TIFF directories from the offset in the
 * header, reading numbers through a TiffReader over the pieces held. walkDirectories follows each
 * directory's next link and its SubIFDs. It stops at the first table it cannot read and reports
 * that stretch, which dngPreview returns as an index place. Once everything reached is held,
 * dngPreview picks among the candidates collected. Directory, SubIFD-list and preview positions
 * are checked against the file size, and the caps keep damaged or looping links from running on.
 */
#include "media/thumbnails/DngLayout.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

// Far more directories and entries than any camera writes; a file that lists more is not read
// further.
constexpr int maximumDirectories = 64;
constexpr quint32 maximumEntries = 1024;
constexpr quint32 maximumSubDirectories = 32;

constexpr quint16 newSubfileTypeTag = 254;
constexpr quint16 imageWidthTag = 256;
constexpr quint16 imageLengthTag = 257;
constexpr quint16 compressionTag = 259;
constexpr quint16 photometricTag = 262;
constexpr quint16 stripOffsetsTag = 273;
constexpr quint16 stripByteCountsTag = 279;
constexpr quint16 subIfdsTag = 330;
constexpr quint16 jpegOffsetTag = 513;
constexpr quint16 jpegLengthTag = 514;

// Numbers in the file's byte order, read from the pieces held; a read of what is not held
// names the stretch it needed.
class TiffReader {
public:
    // Holds a reference to the pieces, so the reader must not outlive them.
    explicit TiffReader(const FilePieces& pieces) : pieces_(pieces) {}

    // Must run before any other read. It sets the byte order, and the 42 after the mark is read
    // only once littleEndian_ is set. Returns false when the first 8 bytes are not held or are not
    // a TIFF header.
    bool setByteOrder() {
        const std::optional<QByteArray> header = pieces_.bytes({0, 8});
        if (!header || (header->left(2) != "II" && header->left(2) != "MM")) {
            return false;
        }
        littleEndian_ = header->at(0) == 'I';
        return number(2, 2) == 42;
    }
    // Assembles the bytes in the file's order. In little-endian order, byte `index` is shifted by
    // 8*index, so bytes 2A 00 give 42. Returns none when any byte of the stretch is not held.
    std::optional<quint32> number(qint64 offset, int length) const {
        const std::optional<QByteArray> bytes = pieces_.bytes({offset, length});
        if (!bytes) {
            return std::nullopt;
        }
        quint32 value = 0;
        for (int index = 0; index < length; ++index) {
            const int shift = 8 * (littleEndian_ ? index : length - 1 - index);
            value |= quint32(quint8(bytes->at(index))) << shift;
        }
        return value;
    }
    bool holds(FileStretch stretch) const { return pieces_.missing(stretch).isEmpty(); }
    qint64 fileSize() const { return pieces_.fileSize(); }

private:
    const FilePieces& pieces_;
    bool littleEndian_ = true;
};

struct Candidate {
    FileStretch stretch;
    int longSide = 0;
};

// One directory entry: its type and count, and where its values lie.
struct Entry {
    quint16 type = 0;
    quint32 count = 0;
    qint64 valuesAt = 0;
};

// Byte size of one value of the types used here. Every other type gives 0, which single() rejects
// and which the walk treats as values kept inside the entry.
int typeSize(quint16 type) {
    switch (type) {
    case 3:
        return 2;
    case 4:
    case 13:
        return 4;
    default:
        return 0;
    }
}

// A SHORT or LONG entry's single value.
std::optional<quint32> single(const TiffReader& reader, const std::optional<Entry>& entry) {
    // Only a count of 1 with a known type qualifies. An array, an absent tag or another type gives
    // none.
    if (!entry || entry->count != 1 || typeSize(entry->type) == 0) {
        return std::nullopt;
    }
    return reader.number(entry->valuesAt, typeSize(entry->type));
}

// What one walk over the directories found.
struct Walk {
    std::optional<FileStretch> needed;
    std::vector<Candidate> candidates;
    std::vector<FileStretch> directories;
};

// Visits directories first-queued-first, from `first`. Returns at the first table or SubIFD list
// that is not held, with `needed` set. The candidates and directories gathered up to then are
// incomplete.
Walk walkDirectories(const TiffReader& reader, qint64 first) {
    Walk walk;
    std::vector<qint64> pending{first};
    QSet<qint64> visited;
    // The cap on visited directories bounds the work even when links form a cycle, and `visited`
    // stops any directory being read twice.
    while (!pending.empty() && visited.size() < maximumDirectories) {
        const qint64 at = pending.front();
        pending.erase(pending.begin());
        // Offsets below 8 would point into the header. Such offsets, tails too short for a count,
        // and repeats are skipped.
        if (at < 8 || at + 2 > reader.fileSize() || visited.contains(at)) {
            continue;
        }
        visited.insert(at);
        const std::optional<quint32> count = reader.number(at, 2);
        if (!count) {
            // The entry count itself is not held, so the walk asks for a window from the directory
            // on, cut at the file's end. A directory at 9000 in a 10000-byte file gives 1000
            // bytes.
            walk.needed = FileStretch{at, std::min(dngDirectoryWindow, reader.fileSize() - at)};
            return walk;
        }
        // The table takes 2 bytes for the count, 12 per entry and 4 for the next link, so 10
        // entries make 126 bytes.
        const FileStretch table{at, 2 + 12 * qint64(*count) + 4};
        if (*count == 0 || *count > maximumEntries || table.end() > reader.fileSize()) {
            continue;
        }
        if (!reader.holds(table)) {
            walk.needed = table;
            return walk;
        }
        // Recorded so that dngPreview can reject previews whose data overlaps a directory table.
        walk.directories.push_back(table);
        // Indexed by tag. Tags above the highest one used are dropped, and a repeated tag keeps
        // its last entry.
        std::optional<Entry> entries[jpegLengthTag + 1];
        for (quint32 index = 0; index < *count; ++index) {
            const qint64 entryAt = at + 2 + 12 * qint64(index);
            // These dereferences hold because the whole table was checked as held above.
            const quint32 tag = *reader.number(entryAt, 2);
            const auto type = quint16(*reader.number(entryAt + 2, 2));
            const quint32 valueCount = *reader.number(entryAt + 4, 4);
            if (tag > jpegLengthTag) {
                continue;
            }
            const qint64 valuesSize = qint64(typeSize(type)) * valueCount;
            // Values of up to 4 bytes sit in the entry itself. Larger ones lie at the offset
            // stored there.
            const qint64 valuesAt = valuesSize <= 4 ? entryAt + 8 : *reader.number(entryAt + 8, 4);
            entries[tag] = Entry{type, valueCount, valuesAt};
        }
        // SubIFD offsets queue behind the directories already pending. A list reaching past the
        // file's end is ignored.
        if (const std::optional<Entry>& subIfds = entries[subIfdsTag];
            subIfds && typeSize(subIfds->type) == 4 && subIfds->count <= maximumSubDirectories) {
            const FileStretch offsets{subIfds->valuesAt, 4 * qint64(subIfds->count)};
            if (offsets.end() <= reader.fileSize()) {
                if (!reader.holds(offsets)) {
                    walk.needed = offsets;
                    return walk;
                }
                for (quint32 index = 0; index < subIfds->count; ++index) {
                    pending.push_back(*reader.number(offsets.offset + 4 * index, 4));
                }
            }
        }
        if (const std::optional<quint32> next = reader.number(table.end() - 4, 4); next && *next) {
            pending.push_back(*next);
        }

        const std::optional<quint32> kind = single(reader, entries[newSubfileTypeTag]);
        const std::optional<quint32> compression = single(reader, entries[compressionTag]);
        const std::optional<quint32> photometric = single(reader, entries[photometricTag]);
        const std::optional<quint32> width = single(reader, entries[imageWidthTag]);
        const std::optional<quint32> height = single(reader, entries[imageLengthTag]);
        // Bit 0 of NewSubfileType marks the directory as a reduced-resolution image. Besides that
        // bit, the compression and photometric values must be among those accepted, and both sides
        // must be non-zero.
        const bool isJpegPreview = kind && (*kind & 1) && (compression == 6 || compression == 7) &&
                                   (photometric == 2 || photometric == 6) && width && height &&
                                   *width > 0 && *height > 0;
        if (!isJpegPreview) {
            continue;
        }
        // Strips are tried first. The other pair is tried only when either strip value is absent
        // or not single, so multi-strip previews usually fall through to it.
        std::optional<quint32> offset = single(reader, entries[stripOffsetsTag]);
        std::optional<quint32> length = single(reader, entries[stripByteCountsTag]);
        if (!offset || !length) {
            offset = single(reader, entries[jpegOffsetTag]);
            length = single(reader, entries[jpegLengthTag]);
        }
        if (offset && length && *offset >= 8 && *length >= 4 && *length <= largestDngPreview &&
            qint64(*offset) + *length <= reader.fileSize()) {
            walk.candidates.push_back(
                {{qint64(*offset), qint64(*length)}, int(std::max(*width, *height))});
        }
    }
    return walk;
}

// Stretches are half-open: {0, 10} and {10, 5} touch but do not overlap.
bool overlaps(const FileStretch& one, const FileStretch& other) {
    return one.offset < other.end() && other.offset < one.end();
}

} // namespace

std::optional<PreviewPlace> dngPreview(const FilePieces& pieces, int size) {
    TiffReader reader(pieces);
    if (!reader.setByteOrder()) {
        return std::nullopt;
    }
    // This dereference holds because setByteOrder found the first 8 bytes held.
    const Walk walk = walkDirectories(reader, *reader.number(4, 4));
    if (walk.needed) {
        return PreviewPlace{{*walk.needed}, true};
    }
    std::optional<Candidate> chosen;
    for (const Candidate& candidate : walk.candidates) {
        // A candidate overlapping another candidate or any directory is dropped. Two directories
        // listing the same stretch therefore rule each other out.
        bool clear = true;
        for (const Candidate& other : walk.candidates) {
            clear = clear && (&other == &candidate || !overlaps(candidate.stretch, other.stretch));
        }
        for (const FileStretch& directory : walk.directories) {
            clear = clear && !overlaps(candidate.stretch, directory);
        }
        if (!clear) {
            continue;
        }
        const bool reaches = candidate.longSide >= size;
        const bool chosenReaches = chosen && chosen->longSide >= size;
        // With size 800 and candidates 640, 1024 and 1600 in that order, 640 is taken first. Then
        // 1024 replaces it because it reaches 800 and 640 does not. Then 1600 does not replace it,
        // since both reach and 1600 is not smaller.
        const bool better = !chosen || (reaches && !chosenReaches) ||
                            (reaches && chosenReaches && candidate.longSide < chosen->longSide) ||
                            (!reaches && !chosenReaches && candidate.longSide > chosen->longSide) ||
                            (candidate.longSide == chosen->longSide &&
                             candidate.stretch.length < chosen->stretch.length);
        if (better) {
            chosen = candidate;
        }
    }
    if (!chosen) {
        return std::nullopt;
    }
    return PreviewPlace{{chosen->stretch}, false};
}
