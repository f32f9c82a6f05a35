#include "media/thumbnails/HeifLayout.h"

#include <QList>
#include <QSet>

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

struct Extent {
    quint32 item = 0;
    qint64 end = 0;
};

// A field of 0, 4 or 8 bytes; the others are not ISO BMFF.
bool isFieldSize(int size) {
    return size == 0 || size == 4 || size == 8;
}

// The extents of the items whose data lies in the file itself; none when the box is damaged
// or lists more items or extents than the caps.
QList<Extent> itemExtents(const QByteArray& bytes, const Box& iloc) {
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
        return {};
    }
    // Offsets and lengths past this are no file a phone holds.
    constexpr quint64 largestOffset = quint64(1) << 48;
    QList<Extent> extents;
    for (quint64 item = 0; item < count && !reader.failed(); ++item) {
        const auto id = quint32(reader.number(version < 2 ? 2 : 4));
        const quint64 constructionMethod = version >= 1 ? reader.number(2) & 0xF : 0;
        reader.number(2);
        const quint64 baseOffset = reader.number(baseOffsetSize);
        const quint64 extentCount = reader.number(2);
        if (extents.size() + qsizetype(extentCount) > maximumExtents) {
            return {};
        }
        for (quint64 extent = 0; extent < extentCount && !reader.failed(); ++extent) {
            reader.number(indexSize);
            const quint64 offset = reader.number(offsetSize);
            const quint64 length = reader.number(lengthSize);
            if (baseOffset > largestOffset || offset > largestOffset || length > largestOffset) {
                return {};
            }
            // Data in the index box itself (method 1) lies within the index already.
            if (constructionMethod == 0) {
                extents.append({id, qint64(baseOffset + offset + length)});
            }
        }
    }
    return reader.failed() ? QList<Extent>() : extents;
}

// Items referring to another as its thumbnail ('thmb').
QSet<quint32> thumbnailItems(const QByteArray& bytes, const Box& iref) {
    BoxReader header(bytes, iref.contentStart, iref.end);
    const int version = int(header.number(1));
    const int idSize = version == 0 ? 2 : 4;
    QSet<quint32> items;
    for (const Box& reference : boxesIn(bytes, iref.contentStart + 4, iref.end)) {
        if (reference.type == "thmb") {
            BoxReader reader(bytes, reference.contentStart, reference.end);
            items.insert(quint32(reader.number(idSize)));
        }
    }
    return items;
}

// Items whose type is 'Exif'.
QSet<quint32> exifItems(const QByteArray& bytes, const Box& iinf) {
    BoxReader header(bytes, iinf.contentStart, iinf.end);
    const int version = int(header.number(1));
    const qint64 entriesStart = iinf.contentStart + 4 + (version == 0 ? 2 : 4);
    QSet<quint32> items;
    for (const Box& entry : boxesIn(bytes, entriesStart, iinf.end)) {
        BoxReader reader(bytes, entry.contentStart, entry.end);
        const int entryVersion = int(reader.number(1));
        reader.skip(3);
        if (entry.type != "infe" || entryVersion < 2) {
            continue;
        }
        const auto id = quint32(reader.number(entryVersion == 2 ? 2 : 4));
        reader.number(2);
        if (reader.type() == "Exif") {
            items.insert(id);
        }
    }
    return items;
}

} // namespace

std::optional<qint64> heifPreviewBytes(const QByteArray& prefix) {
    const QList<Box> top = boxesIn(prefix, 0, std::numeric_limits<qint64>::max());
    for (const Box& meta : top) {
        if (meta.type != "meta") {
            continue;
        }
        if (meta.end > prefix.size()) {
            return std::nullopt;
        }
        QList<Extent> extents;
        QSet<quint32> wanted;
        for (const Box& child : boxesIn(prefix, meta.contentStart + 4, meta.end)) {
            if (child.type == "iloc") {
                extents = itemExtents(prefix, child);
            } else if (child.type == "iref") {
                wanted += thumbnailItems(prefix, child);
            } else if (child.type == "iinf") {
                wanted += exifItems(prefix, child);
            }
        }
        qint64 needed = meta.end;
        for (const Extent& extent : extents) {
            if (wanted.contains(extent.item)) {
                needed = std::max(needed, extent.end);
            }
        }
        return needed;
    }
    return std::nullopt;
}
