// Where previews lie in photos read in pieces: what is missing of the pieces read, a DNG's
// previews found through its directories, and a HEIF file's item data from its index; damaged
// and hostile numbers give no place rather than a read past the file or over its index.
#include "PhotoFixtures.h"
#include "media/FilePieces.h"
#include "media/thumbnails/DngLayout.h"
#include "media/thumbnails/HeifLayout.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>

// Tests three things. FilePieces holds a file's head plus pieces read later, knowing the file's
// full size, and reports the stretches still missing, the bytes held, copies, and the contiguous
// head. dngPreview is run over a hand-made DNG whose numbers are patched one at a time, and must
// find the preview through its directories or ask for the directory to read next. heifItemData is
// run over a crafted HEIF index, and must return the file stretches that hold chosen items, or
// nothing when a stretch falls outside the file, over the index, or is otherwise unplaceable.
TEST(FilePiecesTest, whatIsMissingLiesBetweenThePiecesReadAndEachByteIsKeptOnce) {
    QByteArray file;
    // Each byte equals its offset, so any slice shows where it came from.
    for (int index = 0; index < 100; ++index) {
        file += char(index);
    }
    // The head is bytes 0–9 of a 100-byte file.
    FilePieces pieces(file.left(10), file.size());
    pieces.add(40, file.mid(40, 10));
    // Overlaps the piece before: the bytes held stay as first read.
    pieces.add(45, QByteArray(20, 'x'));

    struct Case {
        const char* name;
        FileStretch wanted;
        QList<FileStretch> expected;
    };
    // Each stretch is {offset, length}. For {5, 20}, the head covers 5–9 and leaves 10–24 missing,
    // which is {10, 15}. For {0, 100}, the gaps are 10–39 and 65–99. {-5, 8} is clipped at 0 and
    // falls inside the head.
    const std::vector<Case> cases{
        {"within the head", {2, 5}, {}},
        {"from the head into a gap", {5, 20}, {{10, 15}}},
        {"across a piece", {0, 100}, {{10, 30}, {65, 35}}},
        {"past the end of the file", {90, 50}, {{90, 10}}},
        {"before the start", {-5, 8}, {}},
        {"nothing", {20, 0}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pieces.missing(c.wanted), c.expected) << c.name;
    }
    // The wanted stretches come in unsorted and are returned by offset. Stretches 12–14 and 15–19
    // touch, so they merge into {12, 8}.
    EXPECT_EQ(pieces.missing(QList<FileStretch>{{70, 5}, {12, 3}, {15, 5}}),
              (QList<FileStretch>{{12, 8}, {70, 5}}))
        << "touching gaps are one read";

    EXPECT_EQ(pieces.bytes({40, 10}), file.mid(40, 10));
    // Bytes 48–49 come from the file, and 50–51 are the 'x' bytes kept past the overlap.
    EXPECT_EQ(pieces.bytes({48, 4}), file.mid(48, 2) + "xx");
    // Bytes 10–14 are not held, so a partly held stretch gives nothing.
    EXPECT_EQ(pieces.bytes({5, 10}), std::nullopt);
    EXPECT_EQ(pieces.bytes({95, 10}), std::nullopt) << "past the end";
    // 10 head bytes plus 40–64, where the overlapping add held only its 15 new bytes.
    EXPECT_EQ(pieces.heldBytes(), 10 + 25);
    QByteArray copied(12, '?');
    // Bytes 4–9 come from the head, and bytes 10–15 are not held, so they are written as zeros.
    pieces.copy(4, copied.data(), copied.size());
    EXPECT_EQ(copied, file.mid(4, 6) + QByteArray(6, '\0')) << "zeros where nothing is held";

    // Filling 10–39 joins the head to the piece at 40, so the head now runs to byte 64.
    pieces.add(10, file.mid(10, 30));
    EXPECT_EQ(pieces.head(), file.left(50) + QByteArray(15, 'x'));
    EXPECT_EQ(pieces.missing(FileStretch{0, 100}), (QList<FileStretch>{{65, 35}}));
}

namespace {

quint32 littleEndianAt(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

// Writes the low `length` bytes of `value` little-endian at `at`. The array is taken by value, so
// the caller's copy is untouched.
QByteArray patched(QByteArray bytes, qsizetype at, quint32 value, int length = 4) {
    for (int index = 0; index < length; ++index) {
        bytes[at + index] = char((value >> (8 * index)) & 0xFF);
    }
    return bytes;
}

// Where the value of the last directory entry of `tag` (a LONG, count 1) is kept.
qsizetype valueOfLastEntry(const QByteArray& dng, quint16 tag) {
    // The entry is the tag, type 4 in bytes 2–3, and count 1 in bytes 4–7. The last match plus 8
    // is the 4-byte value field of that 12-byte entry.
    QByteArray entry(8, '\0');
    qToLittleEndian(tag, entry.data());
    entry[2] = 4;
    entry[4] = 1;
    return dng.lastIndexOf(entry) + 8;
}

} // namespace

// handMadeDng writes the preview's directory and data after the raw data, here 4.5 MB of it.
TEST(DngLayoutTest, aPreviewIsFoundThroughDirectoriesFurtherInAndBadNumbersGiveNone) {
    constexpr qint64 head = 4 * 1024 * 1024;
    const QByteArray dng = handMadeDng(grainyPicture(QSize(1600, 1400)), 320);
    const qsizetype stripAt = valueOfLastEntry(dng, 273);
    const qsizetype lengthAt = valueOfLastEntry(dng, 279);
    const qsizetype subIfdAt = valueOfLastEntry(dng, 330);
    const qint64 directory = littleEndianAt(dng, subIfdAt);
    const FileStretch preview{littleEndianAt(dng, stripAt), littleEndianAt(dng, lengthAt)};
    // The SubIFD must lie past the 4 MiB head, so the head alone cannot reach the preview.
    ASSERT_GT(directory, head);
    // The preview data must begin with the JPEG start-of-image marker.
    ASSERT_TRUE(dng.mid(preview.offset, 2) == "\xFF\xD8");
    // The next-directory link follows the 2-byte entry count and 12 bytes per entry. The count is
    // the low 16 bits of the 32-bit read, so 5 entries put the link at directory + 62.
    const qint64 nextOfDirectory = directory + 2 + 12 * littleEndianAt(dng, directory) % 65536;

    // This holds what a second read of one directory window would add to the head.
    FilePieces headAndDirectory(dng.left(head), dng.size());
    headAndDirectory.add(directory, dng.mid(directory, dngDirectoryWindow));
    struct Case {
        const char* name;
        FilePieces pieces;
        std::optional<PreviewPlace> expected;
    };
    const auto whole = [&](const QByteArray& bytes) { return FilePieces(bytes, bytes.size()); };
    // The flag is false when the stretch is the preview itself. It is true in the head-only case,
    // where the stretch is the directory window to read next.
    const PreviewPlace found{{preview}, false};
    // A chain that loops back to its own directory still finds the preview. A preview stretch that
    // overlaps its directory, runs past the file, or is too long gives nothing, as do a SubIFD
    // pointing at the first directory or past the file, an entry count of 65,535, and a broken
    // byte-order mark.
    const std::vector<Case> cases{
        {"the whole file", whole(dng), found},
        {"the first 4 MiB: the directory next", FilePieces(dng.left(head), dng.size()),
         PreviewPlace{{{directory, dngDirectoryWindow}}, true}},
        {"the first 4 MiB and the directory", headAndDirectory, found},
        {"a directory whose chain leads back to itself",
         whole(patched(dng, nextOfDirectory, quint32(directory))), found},
        {"data stated past the end of the file",
         whole(patched(dng, stripAt, quint32(dng.size() - 100))), std::nullopt},
        {"data longer than any preview", whole(patched(dng, lengthAt, 0x7FFFFFFF)), std::nullopt},
        {"data over its own directory", whole(patched(dng, stripAt, quint32(directory))),
         std::nullopt},
        {"a SubIFD back to the first directory", whole(patched(dng, subIfdAt, 8)), std::nullopt},
        {"a SubIFD past the end of the file",
         whole(patched(dng, subIfdAt, quint32(dng.size() + 100))), std::nullopt},
        {"a directory of 65,535 entries", whole(patched(dng, directory, 0xFFFF, 2)), std::nullopt},
        {"not a TIFF", whole(patched(dng, 0, 0x5858, 2)), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dngPreview(c.pieces, 160), c.expected) << c.name;
    }
}

namespace {

QByteArray bigEndian(quint64 value, int length) {
    QByteArray bytes;
    for (int index = length - 1; index >= 0; --index) {
        bytes += char((value >> (8 * index)) & 0xFF);
    }
    return bytes;
}

// A box is a 4-byte big-endian size that counts its own 8-byte header, then the type, then the
// content.
QByteArray box(const char* type, const QByteArray& content) {
    return bigEndian(quint64(8 + content.size()), 4) + type + content;
}

struct CraftedItem {
    quint32 id;
    quint16 constructionMethod = 0;
    quint16 dataReference = 0;
    // Offset and length of each extent.
    std::vector<std::pair<quint32, quint32>> extents;
};

// Version 1 of the item location box: 4-byte offsets and lengths, no base offset.
QByteArray itemLocations(const std::vector<CraftedItem>& items) {
    // One version byte and three flag bytes, then the size fields.
    QByteArray content = bigEndian(1, 1) + bigEndian(0, 3) + bigEndian(0x4400, 2);
    // With version 1, the item count and item ids are 16 bits.
    content += bigEndian(items.size(), 2);
    for (const CraftedItem& item : items) {
        content += bigEndian(item.id, 2) + bigEndian(item.constructionMethod, 2) +
                   bigEndian(item.dataReference, 2) + bigEndian(item.extents.size(), 2);
        for (const auto& [offset, length] : item.extents) {
            content += bigEndian(offset, 4) + bigEndian(length, 4);
        }
    }
    return box("iloc", content);
}

// Items made from others ('dimg'), as a grid from its tiles.
QByteArray derivations(const std::vector<std::pair<quint32, std::vector<quint32>>>& made) {
    // A version 0 full box, so the ids in each reference are 16 bits.
    QByteArray content = bigEndian(0, 4);
    for (const auto& [from, to] : made) {
        // The id of the item made, the number of items it is made from, then each of their ids.
        QByteArray reference = bigEndian(from, 2) + bigEndian(to.size(), 2);
        for (const quint32 item : to) {
            reference += bigEndian(item, 2);
        }
        content += box("dimg", reference);
    }
    return box("iref", content);
}

QByteArray heifIndex(const std::vector<CraftedItem>& items,
                     const std::vector<std::pair<quint32, std::vector<quint32>>>& made = {}) {
    const QByteArray fileType = box("ftyp", QByteArray("heic") + bigEndian(0, 4) + "mif1heic");
    // The handler box is eight zero bytes, the handler type 'pict', then thirteen zero bytes.
    const QByteArray handler = box("hdlr", QByteArray(8, '\0') + "pict" + QByteArray(13, '\0'));
    // The meta box is a full box: four zero bytes of version and flags come before its children.
    return fileType +
           box("meta", bigEndian(0, 4) + handler + itemLocations(items) + derivations(made));
}

// Sorting by offset lets the comparison ignore the order in which stretches come back.
std::optional<QList<FileStretch>> sorted(std::optional<QList<FileStretch>> stretches) {
    if (stretches) {
        std::sort(stretches->begin(), stretches->end(),
                  [](FileStretch one, FileStretch other) { return one.offset < other.offset; });
    }
    return stretches;
}

} // namespace

TEST(HeifLayoutTest, itemDataIsPlacedOnlyWithinTheFileAndClearOfTheIndex) {
    // The stated size is far larger than the prefix, so stretches are checked against this size
    // rather than the bytes passed in.
    constexpr qint64 fileSize = 10'000'000;
    // Item 1 is the grid's small description at 900, and items 2 and 3 are its tiles.
    const std::vector<CraftedItem> grid{
        {1, 0, 0, {{900, 8}}}, {2, 0, 0, {{1000, 100}}}, {3, 0, 0, {{2000, 100}}}};
    struct Case {
        const char* name;
        QByteArray prefix;
        QList<quint32> items;
        std::optional<QList<FileStretch>> expected;
    };
    // The cases show how placement rules apply. Extents of all asked items are returned, following
    // 'dimg' references even when they form loops. Data kept in the index needs no read, which
    // gives an empty list. The other outcomes give nothing: data made from other items or held in
    // another file, an extent past the stated size, a zero length, an extent overlapping the
    // index, 9,000,000 bytes in total, an unplaced item, or an index cut short by one byte.
    const std::vector<Case> cases{
        {"one extent after the index", heifIndex({{1, 0, 0, {{1000, 500}}}}), {1}, {{{1000, 500}}}},
        {"two extents and an Exif item",
         heifIndex({{1, 0, 0, {{5000, 100}, {1000, 100}}}, {2, 0, 0, {{7000, 50}}}}),
         {1, 2},
         {{{1000, 100}, {5000, 100}, {7000, 50}}}},
        {"a grid and its tiles",
         heifIndex(grid, {{1, {2, 3}}}),
         {1},
         {{{900, 8}, {1000, 100}, {2000, 100}}}},
        {"tiles made from each other",
         heifIndex(grid, {{1, {2}}, {2, {1, 3}}, {3, {2}}}),
         {1},
         {{{900, 8}, {1000, 100}, {2000, 100}}}},
        {"data kept in the index", heifIndex({{1, 1, 0, {{0, 100}}}}), {1}, QList<FileStretch>{}},
        {"data made from other items", heifIndex({{1, 2, 0, {{1000, 100}}}}), {1}, std::nullopt},
        {"data in another file", heifIndex({{1, 0, 1, {{1000, 100}}}}), {1}, std::nullopt},
        {"an extent past the end of the file",
         heifIndex({{1, 0, 0, {{9'999'950, 100}}}}),
         {1},
         std::nullopt},
        {"an extent of length 0, the rest of the file",
         heifIndex({{1, 0, 0, {{1000, 0}}}}),
         {1},
         std::nullopt},
        {"an extent over the index", heifIndex({{1, 0, 0, {{40, 100}}}}), {1}, std::nullopt},
        {"more than a thumbnail takes",
         heifIndex({{1, 0, 0, {{1000, 5'000'000}}}, {2, 0, 0, {{6'000'000, 4'000'000}}}}),
         {1, 2},
         std::nullopt},
        {"an item the index does not place",
         heifIndex({{1, 0, 0, {{1000, 100}}}}),
         {7},
         std::nullopt},
        {"the index cut short",
         heifIndex({{1, 0, 0, {{1000, 100}}}}).chopped(1),
         {1},
         std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sorted(heifItemData(c.prefix, fileSize, c.items)), c.expected) << c.name;
    }
}
