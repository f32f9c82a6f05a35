// Photos crafted to hang or exhaust the computer: HEIF boxes whose sizes walk backwards, an
// item index that asks for billions of extents, a phone that reports a photo of 12 GB, and
// JPEG and PNG headers that declare far more pixels than any camera makes. Each runs in a
// child process with bounded processor time and memory, so a fault ends the child, not the
// machine, and shows as a failure.
#include "LocalTestFiles.h"
#include "PhotoFixtures.h"
#include "media/thumbnails/ThumbnailGeneration.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Runs `work` with 20 s of processor time and 2 GiB more address space than the process
// holds now; an allocation past that fails. True when `work` returned true.
bool runBounded(const std::function<bool()>& work) {
    const rlimit time{20, 20};
    setrlimit(RLIMIT_CPU, &time);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return false;
    }
    const rlim_t pages = statm.readAll().split(' ').value(0).toULongLong();
    const rlim_t space = pages * rlim_t(::sysconf(_SC_PAGESIZE)) + (rlim_t(2) << 30);
    const rlimit memory{space, space};
    setrlimit(RLIMIT_AS, &memory);
    try {
        return work();
    } catch (...) {
        return false;
    }
}

// The child is a fresh run of this test program, not a copy of a process with threads.
#define EXPECT_BOUNDED(...)                                                                        \
    do {                                                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                            \
        EXPECT_EXIT(std::_Exit(runBounded(__VA_ARGS__) ? 0 : 1), testing::ExitedWithCode(0), "");  \
    } while (false)

QByteArray bigEndian32(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray bigEndian64(quint64 value) {
    QByteArray bytes(8, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray box(const char* type, const QByteArray& content) {
    return bigEndian32(quint32(8 + content.size())) + type + content;
}

// A box with a 64-bit size field that states `size` whatever it holds.
QByteArray largeBox(const char* type, quint64 size, const QByteArray& content = {}) {
    return bigEndian32(1) + type + bigEndian64(size) + content;
}

const QByteArray fileType = box("ftyp", QByteArray("heic") + bigEndian32(0) + "mif1heic");
const QByteArray handler = box("hdlr", QByteArray(8, '\0') + "pict" + QByteArray(13, '\0'));

QByteArray meta(const QByteArray& children) {
    return box("meta", QByteArray(4, '\0') + children);
}

// An item index (version 2) whose offset, length, base offset and index fields are all zero
// bytes long, so each extent takes no room: `items` items of 65,535 extents each.
QByteArray emptyExtentIndex(quint32 items) {
    QByteArray content("\x02\0\0\0", 4);
    content += QByteArray(2, '\0');
    content += bigEndian32(items);
    for (quint32 item = 1; item <= items; ++item) {
        content += bigEndian32(item) + QByteArray(4, '\0') + QByteArray("\xFF\xFF", 2);
    }
    return box("iloc", content);
}

QByteArray firstBytes(QByteArray bytes) {
    bytes.resize(64 * 1024);
    return bytes;
}

// A header PNG checksums with the CRC-32 of zlib.
quint32 crc32(const QByteArray& bytes) {
    quint32 crc = 0xFFFFFFFFu;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

QByteArray pngChunk(const char* type, const QByteArray& data) {
    const QByteArray typed = type + data;
    return bigEndian32(quint32(data.size())) + typed + bigEndian32(crc32(typed));
}

// A one-bit grey PNG declaring `side` × `side` pixels, with the data of a few rows only.
QByteArray declaredPng(quint32 side) {
    QByteArray header = bigEndian32(side) + bigEndian32(side);
    header += QByteArray("\x01\x00\x00\x00\x00", 5);
    const QByteArray rows(8 * (side / 8 + 2), '\0');
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
           pngChunk("IDAT", qCompress(rows).mid(4)) + pngChunk("IEND", {});
}

// A grey JPEG whose frame header declares `side` × `side` pixels; its data covers 16 × 16.
QByteArray declaredJpeg(quint16 side) {
    QImage picture(16, 16, QImage::Format_Grayscale8);
    picture.fill(128);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG");
    const qsizetype frame = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    qToBigEndian(side, bytes.data() + frame + 5);
    qToBigEndian(side, bytes.data() + frame + 7);
    return bytes;
}

} // namespace

TEST(CraftedHeif, boxSizesThatLeadBackwardsOrPastTheDataEndTheWalk) {
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const QByteArray backToStart = fileType + largeBox("free", 0 - quint64(fileType.size()));
    const QByteArray backToHandler =
        fileType +
        meta(handler + largeBox("free", 0 - quint64(handler.size()), QByteArray(32, '\0')));
    const std::vector<Case> cases{
        {"a top-level box leads back to the start", firstBytes(backToStart)},
        {"a box in the index leads back to the one before", firstBytes(backToHandler)},
        {"a box claims the largest size", firstBytes(fileType + largeBox("mdat", ~quint64(0)))},
        {"a box in the index reaches past it",
         firstBytes(fileType + meta(handler + largeBox("iinf", quint64(1) << 40)))},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QByteArray bytes = testCase.bytes;
        EXPECT_BOUNDED([bytes] {
            const qint64 needed = previewPrefixBytesNeeded(PhotoFormat::heif, bytes);
            return needed == bytes.size() &&
                   !thumbnailFromPrefix(bytes, PhotoFormat::heif, 160, bytes.size());
        });
    }
}

TEST(CraftedHeif, anItemIndexOfBillionsOfEmptyExtentsIsNotRead) {
    struct Case {
        const char* name;
        quint32 items;
    };
    for (const Case& testCase : std::vector<Case>{{"more items than any photo has", 5000},
                                                  {"65,535 extents for each item", 4000}}) {
        SCOPED_TRACE(testCase.name);
        const QByteArray bytes =
            firstBytes(fileType + meta(handler + emptyExtentIndex(testCase.items)));
        EXPECT_BOUNDED([bytes] {
            return previewPrefixBytesNeeded(PhotoFormat::heif, bytes) == bytes.size() &&
                   !thumbnailFromPrefix(bytes, PhotoFormat::heif, 160, bytes.size());
        });
    }
}

TEST(CraftedHeif, aPhoneReportingTwelveGigabytesCostsNoMoreThanThePhotosFirstBytes) {
    const QByteArray exif =
        exifBlock([](Exiv2::ExifData& data) { data["Exif.Image.Make"] = "Apple"; });
    const QByteArray bytes = heicBytes(quarteredPicture(QSize(640, 480)), 200, exif);
    EXPECT_BOUNDED([bytes] {
        const std::optional<GeneratedThumbnail> thumbnail =
            thumbnailFromPrefix(bytes, PhotoFormat::heif, 160, qint64(12) << 30);
        return thumbnail && thumbnail->image.width() == 160 &&
               thumbnail->metadata.cameraMake == QStringLiteral("Apple");
    });
}

TEST(CraftedPictures, headersDeclaringMorePixelsThanAnyCameraMakesAreNotDecoded) {
    struct Case {
        const char* name;
        QByteArray bytes;
        PhotoFormat format;
    };
    const std::vector<Case> cases{
        {"a JPEG of 30,000 × 30,000", declaredJpeg(30000), PhotoFormat::jpeg},
        {"a JPEG of 65,000 × 65,000", declaredJpeg(65000), PhotoFormat::jpeg},
        {"a PNG of 65,000 × 65,000", declaredPng(65000), PhotoFormat::png},
    };
    QTemporaryDir folder;
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        const QString path = folder.filePath("crafted");
        writeFile(path, testCase.bytes);
        const PhotoFormat format = testCase.format;
        EXPECT_BOUNDED([path, format] {
            return !thumbnailFromFile(path, format, 160) && !thumbnailFromFile(path, format, 0);
        });
    }
    // The same pictures at a real size are decoded.
    writeFile(folder.filePath("real.jpg"), declaredJpeg(16));
    EXPECT_TRUE(thumbnailFromFile(folder.filePath("real.jpg"), PhotoFormat::jpeg, 160));
}
