#include "media/thumbnails/HeifLayout.h"

#include <QHash>
#include <QList>
#include <QSet>

#include <limits>

namespace {

// Reads big-endian numbers of a box's content; any read past the end marks it as failed.
class BoxReader {
public:
    BoxReader(const QByteArray& bytes, qint64 start, qint64 end)
        : bytes_(bytes), position_(start), end_(std::min<qint64>(end, bytes.size())) {}

    quint64 number(int size) {
        if (size == 0) {
            return 0;
        }
        if (position_ + size > end_) {
            failed_ = true;
            position_ = end_;
            return 0;
        }
        quint64 value = 0;
        for (int index = 0; index < size; ++index) {
            value = value << 8 | static_cast<quint8>(bytes_.at(position_ + index));
        }
        position_ += size;
        return value;
    }
    QByteArray type() {
        if (position_ + 4 > end_) {
            failed_ = true;
            return {};
        }
        position_ += 4;
        return bytes_.mid(position_ - 4, 4);
    }
    void skip(qint64 count) { position_ = std::min(position_ + count, end_); }
    qint64 position() const { return position_; }
    qint64 end() const { return end_; }
    bool failed() const { return failed_; }

private:
    const QByteArray& bytes_;
    qint64 position_;
    qint64 end_;
    bool failed_ = false;
};

struct Box {
    QByteArray type;
    qint64 contentStart = 0;
    qint64 end = 0;
};

// Far more boxes, items and extents than any camera writes; a file that claims more is not
// read.
constexpr qsizetype maximumBoxes = 4096;
constexpr quint64 maximumItems = 4096;
constexpr qsizetype maximumExtents = 4096;

// The boxes that lie within `start`…`end`; a size of 0 reaches to `end`. Each box ends after
// it starts, so the walk always moves forward; a box whose header is cut or that claims to
// reach past `end` ends the list.
QList<Box> boxesIn(const QByteArray& bytes, qint64 start, qint64 end) {
    QList<Box> boxes;
    qint64 position = start;
    while (position < end && position + 8 <= bytes.size() && boxes.size() < maximumBoxes) {
        BoxReader reader(bytes, position, bytes.size());
        quint64 size = reader.number(4);
        const QByteArray type = reader.type();
        if (size == 1) {
            size = reader.number(8);
        } else if (size == 0) {
            size = quint64(end - position);
        }
        if (reader.failed() || size < quint64(reader.position() - position) ||
            size > quint64(end - position)) {
            break;
        }
        boxes.append({type, reader.position(), position + qint64(size)});
        position += qint64(size);
    }
    return boxes;
}

// Where an item's data lies: stretches of the file, or within the index itself (construction
// method 1); an item whose data lies elsewhere (another file, other items) is not placed.
struct ItemPlace {
    QList<FileStretch> stretches;
    bool isPlaced = true;
};

// A field of 0, 4 or 8 bytes; the others are not ISO BMFF.
bool isFieldSize(int size) {
    return size == 0 || size == 4 || size == 8;
}

// Where each item's data lies; none when the box is damaged or lists more items or extents than
// the caps.
std::optional<QHash<quint32, ItemPlace>> itemPlaces(const QByteArray& bytes, const Box& iloc) {
    BoxReader reader(bytes, iloc.contentStart, iloc.end);
    const int version = int(reader.number(1));
    reader.skip(3);
    const int sizes = int(reader.number(2));
    const int offsetSize = sizes >> 12;
    const int lengthSize = (sizes >> 8) & 0xF;
    const int baseOffsetSize = (sizes >> 4) & 0xF;
    const int indexSize = version >= 1 ? sizes & 0xF : 0;
    const quint64 count = reader.number(version < 2 ? 2 : 4);
    if (version > 2 || !isFieldSize(offsetSize) || !isFieldSize(lengthSize) ||
        !isFieldSize(baseOffsetSize) || !isFieldSize(indexSize) || count > maximumItems) {
        return std::nullopt;
    }
    // Offsets and lengths past this are no file a phone holds.
    constexpr quint64 largestOffset = quint64(1) << 48;
    QHash<quint32, ItemPlace> places;
    qsizetype extents = 0;
    for (quint64 item = 0; item < count && !reader.failed(); ++item) {
        const auto id = quint32(reader.number(version < 2 ? 2 : 4));
        const quint64 constructionMethod = version >= 1 ? reader.number(2) & 0xF : 0;
        const quint64 dataReference = reader.number(2);
        const quint64 baseOffset = reader.number(baseOffsetSize);
        const quint64 extentCount = reader.number(2);
        extents += qsizetype(extentCount);
        if (extents > maximumExtents) {
            return std::nullopt;
        }
        ItemPlace place;
        place.isPlaced = dataReference == 0 && constructionMethod <= 1;
        for (quint64 extent = 0; extent < extentCount && !reader.failed(); ++extent) {
            reader.number(indexSize);
            const quint64 offset = reader.number(offsetSize);
            const quint64 length = reader.number(lengthSize);
            if (baseOffset > largestOffset || offset > largestOffset || length > largestOffset) {
                return std::nullopt;
            }
            // A length of 0 stands for the rest of the file: no thumbnail's data.
            place.isPlaced = place.isPlaced && length > 0;
            if (constructionMethod == 0) {
                place.stretches.append({qint64(baseOffset + offset), qint64(length)});
            }
        }
        places.insert(id, place);
    }
    if (reader.failed()) {
        return std::nullopt;
    }
    return places;
}

// The references of one kind, from each item to the items it names.
QHash<quint32, QList<quint32>> references(const QByteArray& bytes, const Box& iref,
                                          const QByteArray& kind) {
    BoxReader header(bytes, iref.contentStart, iref.end);
    const int version = int(header.number(1));
    const int idSize = version == 0 ? 2 : 4;
    QHash<quint32, QList<quint32>> named;
    for (const Box& reference : boxesIn(bytes, iref.contentStart + 4, iref.end)) {
        if (reference.type != kind) {
            continue;
        }
        BoxReader reader(bytes, reference.contentStart, reference.end);
        const auto from = quint32(reader.number(idSize));
        const quint64 count = reader.number(2);
        for (quint64 index = 0; index < count && !reader.failed(); ++index) {
            const auto to = quint32(reader.number(idSize));
            if (!reader.failed()) {
                named[from].append(to);
            }
        }
    }
    return named;
}

struct Index {
    Box meta;
    QHash<quint32, ItemPlace> places;
    QHash<quint32, QList<quint32>> ingredients;
};

// The first meta box, when its header lies in `prefix`.
std::optional<Box> metaBox(const QByteArray& prefix) {
    for (const Box& box : boxesIn(prefix, 0, std::numeric_limits<qint64>::max())) {
        if (box.type == "meta") {
            return box;
        }
    }
    return std::nullopt;
}

std::optional<Index> index(const QByteArray& prefix) {
    const std::optional<Box> meta = metaBox(prefix);
    if (!meta || meta->end > prefix.size()) {
        return std::nullopt;
    }
    Index found{*meta, {}, {}};
    for (const Box& child : boxesIn(prefix, meta->contentStart + 4, meta->end)) {
        if (child.type == "iloc") {
            const auto places = itemPlaces(prefix, child);
            if (!places) {
                return std::nullopt;
            }
            found.places = *places;
        } else if (child.type == "iref") {
            found.ingredients = references(prefix, child, "dimg");
        }
    }
    return found;
}

} // namespace

std::optional<qint64> heifIndexEnd(const QByteArray& prefix) {
    const std::optional<Box> meta = metaBox(prefix);
    return meta ? std::optional(meta->end) : std::nullopt;
}

std::optional<QList<FileStretch>> heifItemData(const QByteArray& prefix, qint64 fileSize,
                                               const QList<quint32>& items) {
    const std::optional<Index> found = index(prefix);
    if (!found) {
        return std::nullopt;
    }
    QList<quint32> pending = items;
    QSet<quint32> seen;
    QList<FileStretch> stretches;
    qint64 total = 0;
    while (!pending.isEmpty()) {
        const quint32 item = pending.takeLast();
        if (seen.contains(item)) {
            continue;
        }
        seen.insert(item);
        const auto place = found->places.constFind(item);
        if (place == found->places.cend() || !place->isPlaced ||
            quint64(seen.size()) > maximumItems) {
            return std::nullopt;
        }
        for (const FileStretch& stretch : place->stretches) {
            total += stretch.length;
            const bool clearOfIndex =
                stretch.offset >= found->meta.end || stretch.end() <= found->meta.contentStart;
            if (stretch.end() > fileSize || !clearOfIndex || total > largestHeifItemData) {
                return std::nullopt;
            }
            stretches.append(stretch);
        }
        pending += found->ingredients.value(item);
    }
    return stretches;
}
