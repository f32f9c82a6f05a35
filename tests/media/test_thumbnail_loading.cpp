// Loading thumbnails: which files qualify, the cache keys, the load limiter, and the service
// over a device whose storage is a local folder: the quick paths through a file's beginning,
// the full copy, orientation, caching, cancellation and clean-up.
#include "FileReads.h"
#include "LocalFolderRepository.h"
#include "LocalTestFiles.h"
#include "PhotoFixtures.h"
#include "async/BlockingWait.h"
#include "async/ManualClock.h"
#include "media/cache/ThumbnailCache.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "media/thumbnails/ADBThumbnailService.h"
#include "media/thumbnails/MultiPictureLayout.h"
#include "media/thumbnails/ThumbnailKeys.h"
#include "platform/FreshPreferences.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

// The format comes from the text after the last dot, compared without case: "backup.tar.dng" is a
// DNG, while "photo.jpg.part", a name with no dot, a name that is only ".jpg" and a trailing dot
// give none.
TEST(ThumbnailFiles, onlyTheElevenPhotoExtensionsQualifyInAnyCase) {
    struct Case {
        const char* name;
        std::optional<PhotoFormat> expected;
    };
    const std::vector<Case> cases{
        {"IMG_0001.JPG", PhotoFormat::jpeg},
        {"a.jpeg", PhotoFormat::jpeg},
        {"b.Png", PhotoFormat::png},
        {"c.webp", PhotoFormat::webp},
        {"d.HEIC", PhotoFormat::heif},
        {"e.heif", PhotoFormat::heif},
        {"f.gif", PhotoFormat::gif},
        {"g.tif", PhotoFormat::tiff},
        {"h.TIFF", PhotoFormat::tiff},
        {"i.bmp", PhotoFormat::bmp},
        {"backup.tar.dng", PhotoFormat::dng},
        {"notes.txt", std::nullopt},
        {"jpg", std::nullopt},
        {".jpg", std::nullopt},
        {"photo.jpg.part", std::nullopt},
        {"photo.", std::nullopt},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(photoFormatOfName(testCase.name), testCase.expected) << testCase.name;
    }
}

TEST(ThumbnailKeysTest, modificationTimesAreTheShortestTextThatReadsBack) {
    struct Case {
        double value;
        const char* expected;
    };
    // Whole values keep a trailing ".0", fractions keep only the digits needed, 0.0001 stays in
    // plain form, and from 1e16 the text switches to exponent form.
    for (const Case& testCase : std::vector<Case>{{1700000000, "1700000000.0"},
                                                  {1700000000.25, "1700000000.25"},
                                                  {0.1, "0.1"},
                                                  {0, "0.0"},
                                                  {-2.5, "-2.5"},
                                                  {0.0001, "0.0001"},
                                                  {1e16, "1e+16"},
                                                  {1e22, "1e+22"}}) {
        EXPECT_EQ(shortestNumberText(testCase.value), testCase.expected);
    }
}

TEST(ThumbnailKeysTest, keysHashTheDeviceFileVersionSizeAndKind) {
    // The hex text of a SHA-256 hash, the form keys must match.
    const auto sha = [](const char* text) {
        return QString::fromLatin1(
            QCryptographicHash::hash(QByteArray(text), QCryptographicHash::Sha256).toHex());
    };
    const AndroidDevice device{"192.168.1.5:5555", "Phone", AndroidDevice::State::connected,
                               ConnectionMethod::wifi};
    const DeviceFile photo{"a.jpg", "/sdcard/DCIM/a.jpg", false, 1234,
                           QDateTime::fromMSecsSinceEpoch(1700000000500, Qt::UTC)};
    // The hashed text joins serial, device path, size, modification time in seconds and requested
    // size with "|", ending in a field that differs by kind; the 500 ms fraction becomes ".5"
    // through shortestNumberText.
    EXPECT_EQ(thumbnailKey(photo, device, 160),
              sha("192.168.1.5:5555|/sdcard/DCIM/a.jpg|1234|1700000000.5|160|1"));
    // The metadata key has no requested-size field and ends in "3".
    EXPECT_EQ(metadataKey(photo, device),
              sha("192.168.1.5:5555|/sdcard/DCIM/a.jpg|1234|1700000000.5|3"));
    const DeviceFile raw{"R.DNG", "/sdcard/R.DNG", false, std::nullopt, std::nullopt};
    // A missing size and time enter as "0" and "0.0"; this DNG at size 0 ends in "2" where the
    // JPEG's thumbnail ended in "1".
    EXPECT_EQ(thumbnailKey(raw, device, 0), sha("192.168.1.5:5555|/sdcard/R.DNG|0|0.0|0|2"));
    // 32 hash bytes give 64 hex characters, short enough to serve as a file name in the cache.
    EXPECT_EQ(thumbnailKey(photo, device, 160).size(), 64);

    // Changing the time by one second or the requested size changes the key, so a changed file or
    // another size never finds an older entry.
    DeviceFile modified = photo;
    modified.modifiedAt = modified.modifiedAt->addSecs(1);
    EXPECT_NE(thumbnailKey(photo, device, 160), thumbnailKey(photo, device, 280));
    EXPECT_NE(thumbnailKey(photo, device, 160), thumbnailKey(modified, device, 160));
    EXPECT_NE(metadataKey(photo, device), metadataKey(modified, device));
}

TEST(ThumbnailLoadLimiterTest, aThirdLoadWaitsAndTheSlotPassesToTheOldestWaiter) {
    ThumbnailLoadLimiter limiter;
    // Two acquires succeed at once: the limiter has two slots.
    EXPECT_TRUE(blockingWait(limiter.acquire()));
    EXPECT_TRUE(blockingWait(limiter.acquire()));
    // spawn starts each acquire without waiting, so both stay pending while the slots are held.
    const auto third = spawn(limiter.acquire());
    const auto fourth = spawn(limiter.acquire());
    EXPECT_FALSE(third.isFinished());
    EXPECT_EQ(limiter.waiting(), 2);

    // A release with waiters hands the slot to the oldest, so active stays at 2 instead of
    // dropping to 1 and rising again.
    limiter.release();
    EXPECT_TRUE(blockingWait(third));
    EXPECT_FALSE(fourth.isFinished());
    EXPECT_EQ(limiter.active(), 2) << "the slot passed on directly";
    limiter.release();
    EXPECT_TRUE(blockingWait(fourth));
    // After fourth holds its slot, active is 2; three releases would reach -1, but the count stops
    // at 0.
    for (int index = 0; index < 3; ++index) {
        limiter.release();
    }
    EXPECT_EQ(limiter.active(), 0) << "never below zero";
}

TEST(ThumbnailLoadLimiterTest, cancellingAWaiterReturnsFalseAndKeepsTheOthersInOrder) {
    ThumbnailLoadLimiter limiter;
    EXPECT_TRUE(blockingWait(limiter.acquire()));
    EXPECT_TRUE(blockingWait(limiter.acquire()));
    const auto first = spawn(limiter.acquire());
    const auto cancelled = spawn(limiter.acquire());
    const auto last = spawn(limiter.acquire());
    // Cancelling the middle waiter resolves it false and takes it out of the queue, leaving first
    // and last waiting in their order.
    cancelled.cancel();
    EXPECT_FALSE(blockingWait(cancelled));
    EXPECT_EQ(limiter.waiting(), 2);
    limiter.release();
    EXPECT_TRUE(blockingWait(first));
    EXPECT_FALSE(last.isFinished());
    limiter.release();
    EXPECT_TRUE(blockingWait(last));
    // first and last now hold the two slots.
    EXPECT_EQ(limiter.active(), 2);
}

TEST(ThumbnailSizes, sizeZeroAsksForTheLongSideAndAtLeast4096) {
    struct Case {
        int requested;
        std::optional<qint64> width;
        std::optional<qint64> height;
        int expected;
    };
    // With size 0 the answer is the larger of the photo's long side and 4096: 3000×2000 gives
    // 4096, 6000×8000 gives 8000, no dimensions gives 4096. Any other size is returned as asked,
    // even 1.
    for (const Case& testCase : std::vector<Case>{{0, 3000, 2000, 4096},
                                                  {0, 6000, 8000, 8000},
                                                  {0, std::nullopt, std::nullopt, 4096},
                                                  {160, 8000, 6000, 160},
                                                  {1, 8000, 6000, 1}}) {
        PhotoMetadata metadata;
        metadata.pixelWidth = testCase.width;
        metadata.pixelHeight = testCase.height;
        EXPECT_EQ(effectiveThumbnailSize(testCase.requested, metadata), testCase.expected);
    }
}

TEST(ThumbnailSizes, aJpegIsReadFurtherWhenItsFrameHeaderEndsPastTheFirstBytes) {
    // FF D8, then segments of the given kinds and body lengths, cut to the first 64 KiB.
    const auto jpegStart = [](std::vector<std::pair<quint8, int>> segments) {
        // Each segment is FF, its marker and a big-endian length counting the two length bytes,
        // then the body; the bytes are cut to 64 KiB as a first read would be.
        QByteArray bytes("\xFF\xD8", 2);
        for (const auto& [marker, length] : segments) {
            bytes += char(0xFF);
            bytes += char(marker);
            bytes += char((length + 2) >> 8);
            bytes += char((length + 2) & 0xFF);
            bytes += QByteArray(length, '\0');
        }
        return bytes.left(64 * 1024);
    };
    struct Case {
        const char* name;
        QByteArray prefix;
        PhotoFormat format;
        qint64 expected;
    };
    // In the first case the C0 frame header starts at 2 + 30004 + 134 = 30140, inside the prefix,
    // so the prefix's own 64 KiB is enough. In the second the segments end at 30006 and 90010,
    // past 65536, so the next header is out of sight and 256 KiB is asked for. Where no further
    // reading is needed, as for bytes that are not a JPEG or for a DNG, the answer is the prefix's
    // length.
    const std::vector<Case> cases{
        {"frame header within", jpegStart({{0xE1, 30000}, {0xDB, 130}, {0xC0, 15}, {0xDA, 40000}}),
         PhotoFormat::jpeg, 64 * 1024},
        {"a segment header past the first bytes",
         jpegStart({{0xE1, 30000}, {0xE1, 60000}, {0xDB, 130}, {0xC2, 15}}), PhotoFormat::jpeg,
         256 * 1024},
        {"segments beyond the first bytes", jpegStart({{0xE1, 65000}, {0xE2, 65000}}),
         PhotoFormat::jpeg, 256 * 1024},
        {"huge profile before the frame",
         jpegStart({{0xE2, 65000}, {0xE2, 65000}, {0xE2, 65000}, {0xE2, 65000}, {0xC0, 15}}),
         PhotoFormat::jpeg, 256 * 1024},
        {"not a JPEG", QByteArray(64 * 1024, 'x'), PhotoFormat::jpeg, 64 * 1024},
        {"a DNG's prefix is final", QByteArray(1000, 'x'), PhotoFormat::dng, 1000},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(previewPrefixBytesNeeded(testCase.format, testCase.prefix), testCase.expected)
            << testCase.name;
    }
}

namespace {

int longSide(const QImage& image) {
    return std::max(image.width(), image.height());
}

// Each channel may differ by under 60, room for JPEG loss and scaling.
bool near(QRgb actual, QRgb expected) {
    return std::abs(qRed(actual) - qRed(expected)) < 60 &&
           std::abs(qGreen(actual) - qGreen(expected)) < 60 &&
           std::abs(qBlue(actual) - qBlue(expected)) < 60;
}

class ThumbnailServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(phone.isValid() && caches.isValid());
        // DCIM is made here so that put can write into it.
        ASSERT_TRUE(QDir().mkpath(phone.filePath("DCIM")));
    }

    // Writes a photo on the phone and gives its device entry.
    DeviceFile put(const QString& name, const QByteArray& bytes,
                   const QDateTime& time = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)) {
        // The device path sits under /sdcard/, which the repository maps onto the phone folder;
        // the size is the byte count and the time has a fixed default.
        writeFile(phone.filePath("DCIM/" + name), bytes);
        return {name, "/sdcard/DCIM/" + name, false, qint64(bytes.size()), time};
    }
    DeviceFile putImage(const QString& name, const QImage& image, const char* format) {
        // Qt writes the file, then its bytes are read back and written again through put so the
        // entry carries their exact size.
        const QString path = phone.filePath("DCIM/" + name);
        EXPECT_TRUE(image.save(path, format));
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return put(name, file.readAll());
    }
    DeviceFile putCameraJpeg(const QString& name, QSize size, int thumbnailSide,
                             int orientation = 1) {
        const QString path = phone.filePath("DCIM/" + name);
        // Each call sets the Exif make and orientation and gives the thumbnail side it was passed.
        writeJpegWithExif(
            path, quarteredPicture(size),
            [orientation](Exiv2::ExifData& exif) {
                exif["Exif.Image.Make"] = "Testmaker";
                exif["Exif.Image.Orientation"] = uint16_t(orientation);
            },
            thumbnailSide);
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return put(name, file.readAll());
    }

    QStringList cachedImages() const {
        // Only ".jpg" files: cached images, not metadata.
        return QDir(caches.filePath("Thumbnails")).entryList({"*.jpg"}, QDir::Files);
    }

    // Members are built in declaration order: the temporary folders, preferences and clock come
    // before the settings manager and cache that use them, and the repository, cache and settings
    // before the service that takes all three.
    QTemporaryDir phone;
    QTemporaryDir caches;
    FreshPreferences preferences;
    ManualClock clock;
    LocalFolderRepository repository{phone.path() + "/"};
    ThumbnailSettingsManager settings;
    ThumbnailCache cache{caches.filePath("Thumbnails"), 512'000'000, clock};
    ADBThumbnailService service{repository, cache, settings, caches.filePath("Copies")};
    AndroidDevice device{"serial-1", "Phone", AndroidDevice::State::connected,
                         ConnectionMethod::usb};
};

} // namespace

TEST_F(ThumbnailServiceTest, aCameraJpegWithALargeEnoughExifThumbnailIsServedFromItsBeginning) {
    // The Exif thumbnail has the requested 160 side.
    const DeviceFile photo = putCameraJpeg("big.jpg", QSize(1600, 1200), 160);
    const auto image = blockingWait(service.thumbnail(photo, device, 160));
    ASSERT_TRUE(image);
    EXPECT_EQ(longSide(*image), 160);
    EXPECT_EQ(repository.downloads, 0);
    // One 64 KiB first read and no whole copy: the Exif thumbnail lay within it.
    EXPECT_EQ(repository.prefixRequests, QList<qint64>{64 * 1024});
    EXPECT_LE(repository.bytesCopied, 64 * 1024);

    // Details at the same size ask nothing of the device: the first read stays the only one.
    const auto details = blockingWait(service.photoDetails(photo, device, 160, 160, true));
    ASSERT_TRUE(details);
    EXPECT_EQ(details->metadata.pixelWidth, 1600) << "the size of the photo, not of its thumbnail";
    EXPECT_EQ(details->metadata.cameraMake, QStringLiteral("Testmaker"));
    EXPECT_EQ(repository.prefixRequests.size(), 1) << "details came from the caches";
}

TEST_F(ThumbnailServiceTest, aPhotoWithoutAUsablePreviewWhoseFirstBytesHoldItAllIsReadOnce) {
    struct Case {
        const char* name;
        DeviceFile photo;
        int size;
    };
    // Each photo is written before the loop and is small enough for its first read to hold the
    // whole file.
    const std::vector<Case> cases{
        {"a JPEG whose Exif thumbnail is too small",
         putCameraJpeg("small-thumb.jpg", QSize(1600, 1200), 120), 160},
        {"a DNG without previews",
         put("raw.dng", handMadeDng(quarteredPicture(QSize(400, 300)), 0)), 160},
        {"a HEIC whose thumbnail item is too small",
         put("thumb.heic", heicBytes(quarteredPicture(QSize(640, 480)), 200)), 280},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Resets the counters so each case's reads are counted alone.
        repository.forgetReads();
        const auto image = blockingWait(service.thumbnail(testCase.photo, device, testCase.size));
        ASSERT_TRUE(image);
        EXPECT_EQ(longSide(*image), testCase.size);
        // Bytes copied equal the file size: the first read took it all and nothing was read again.
        EXPECT_EQ(repository.bytesCopied, *testCase.photo.size);
    }
    EXPECT_EQ(repository.downloads, 0);
}

TEST_F(ThumbnailServiceTest, aJpegLargerThanItsFirstBytesWithTooSmallAThumbnailIsReadOnceToTheEnd) {
    const DeviceFile photo = put("grain.jpg", grainyCameraJpeg(QSize(1600, 1200)));
    // Larger than 256 KiB, so no first read can hold it.
    ASSERT_GT(*photo.size, 256 * 1024);
    const auto image = blockingWait(service.thumbnail(photo, device, 160));
    ASSERT_TRUE(image);
    EXPECT_EQ(longSide(*image), 160);
    EXPECT_EQ(repository.downloads, 0);
    EXPECT_EQ(repository.bytesCopied, *photo.size);
    // One range from 65536 for the rest: 64 KiB plus the range equals the file size, each byte
    // once.
    EXPECT_EQ(repository.rangeRequests,
              (QList<std::pair<qint64, qint64>>{{64 * 1024, *photo.size - 64 * 1024}}));
}

// 90 KB of application segments before the Exif block put its thumbnail and the frame header
// past the first 64 KiB: the head goes on from there rather than starting again.
TEST_F(ThumbnailServiceTest, aHeadThatMustReachFurtherGoesOnWhereTheFirstReadStopped) {
    putCameraJpeg("plain.jpg", QSize(1600, 1200), 160);
    QByteArray bytes = readFile(phone.filePath("DCIM/plain.jpg"));
    for (const int length : {60000, 30000}) {
        const QByteArray segment = QByteArray("\xFF\xEF", 2) + char((length + 2) >> 8) +
                                   char((length + 2) & 0xFF) + QByteArray(length, 'a');
        // Each segment goes in right after the FF D8 start at offset 2, so the 30000-byte one,
        // inserted last, ends up first; its length counts the two length bytes.
        bytes.insert(2, segment);
    }
    const DeviceFile photo = put("far-header.jpg", bytes);
    const auto image = blockingWait(service.thumbnail(photo, device, 160));
    ASSERT_TRUE(image);
    EXPECT_EQ(longSide(*image), 160);
    // The single 64 KiB first read is followed by a range that starts where it stopped, not by a
    // fresh read from the start.
    EXPECT_EQ(repository.prefixRequests, QList<qint64>{64 * 1024});
    ASSERT_EQ(repository.rangeRequests.size(), 1);
    EXPECT_EQ(repository.rangeRequests.first().first, 64 * 1024);
    EXPECT_TRUE(eachByteReadOnce(repository.reads));
    EXPECT_LT(repository.bytesCopied, 256 * 1024);
    EXPECT_EQ(repository.downloads, 0);
}

TEST_F(ThumbnailServiceTest, theInspectorTakesAMultiPicturePreviewAndReadsOnlyItsBytes) {
    const QByteArray vga = plainJpeg(grainyPicture(QSize(640, 480)));
    const QByteArray fullHD = plainJpeg(grainyPicture(QSize(1920, 1440)));
    struct Case {
        const char* name;
        std::vector<ListedPicture> pictures;
        int size;
        QByteArray expectedPreview;
    };
    // For 280, the 640-wide preview reaches the size and is smaller than the 1920-wide one, so it
    // is taken even when listed second; the entry of type 0 is never taken. For 1000 only the
    // larger one reaches.
    const std::vector<Case> cases{
        {"a VGA preview", {{0x010001, vga}}, 280, vga},
        {"the smaller class that reaches the size",
         {{0x010002, fullHD}, {0x010001, vga}, {0, plainJpeg(grainyPicture(QSize(400, 300)))}},
         280,
         vga},
        {"a Full HD preview for a larger size",
         {{0x010001, vga}, {0x010002, fullHD}},
         1000,
         fullHD},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = multiPictureJpeg(grainyCameraJpeg(QSize(1600, 1200)), c.pictures);
        const DeviceFile photo = put(QStringLiteral("mpf-%1.jpg").arg(index++), bytes);
        repository.forgetReads();
        const auto details = blockingWait(service.photoDetails(photo, device, c.size, 160, true));
        ASSERT_TRUE(details);
        EXPECT_EQ(longSide(details->preview), c.size);
        EXPECT_EQ(details->metadata.pixelWidth, 1600);
        EXPECT_EQ(repository.downloads, 0);
        // The preview's offset is found by searching its bytes in the file.
        const qint64 at = bytes.indexOf(c.expectedPreview);
        EXPECT_EQ(repository.rangeRequests,
                  (QList<std::pair<qint64, qint64>>{{at, c.expectedPreview.size()}}));
        // 64 KiB for the head plus exactly the preview's length: nothing else beyond the head is
        // read.
        EXPECT_EQ(repository.bytesCopied, 64 * 1024 + c.expectedPreview.size());
    }
}

// A preview that is not what it claims, or an index that points where no preview can be, never
// costs a second reading of any byte.
TEST_F(ThumbnailServiceTest, aMultiPicturePreviewThatDoesNotServeLeadsToOneReadingOfTheRest) {
    const QByteArray vga = plainJpeg(grainyPicture(QSize(640, 480)));
    struct Case {
        const char* name;
        std::vector<ListedPicture> pictures;
    };
    const std::vector<Case> cases{
        {"another shape than the photo's", {{0x010001, plainJpeg(grainyPicture(QSize(640, 640)))}}},
        {"smaller than its class says", {{0x010001, plainJpeg(grainyPicture(QSize(200, 150)))}}},
        {"not a JPEG", {{0x010001, QByteArray(5000, 'x')}}},
        {"a gain map is no preview", {{0, vga}}},
        {"stated one byte past the end of the file",
         {{0x010001, vga, std::nullopt, quint32(vga.size() + 1)}}},
        {"stated larger than any preview", {{0x010001, vga, std::nullopt, 0x7FFFFFFF}}},
        {"stated inside the photo itself", {{0x010001, vga, 70000, std::nullopt}}},
        {"stated over the index", {{0x010001, vga, 8, std::nullopt}}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceFile photo =
            put(QStringLiteral("odd-%1.jpg").arg(index++),
                multiPictureJpeg(grainyCameraJpeg(QSize(1600, 1200)), c.pictures));
        repository.forgetReads();
        const auto details = blockingWait(service.photoDetails(photo, device, 280, 160, true));
        ASSERT_TRUE(details);
        EXPECT_EQ(longSide(details->preview), 280);
        // Bytes copied equal the file size: after the head, the rest was read once and no range
        // was read twice.
        EXPECT_EQ(repository.bytesCopied, *photo.size);
        EXPECT_EQ(repository.downloads, 0);
    }
}

// The index is read within its own segment and the head at hand; anything else is no preview.
TEST(MultiPictureIndex, aDamagedIndexOrAShortHeadGivesNoPreview) {
    const QByteArray preview = plainJpeg(grainyPicture(QSize(640, 480)));
    const QByteArray file =
        multiPictureJpeg(grainyCameraJpeg(QSize(800, 600)), {{0x010001, preview}});
    const qint64 at = file.indexOf(preview);
    // Plus 4 skips "MPF\0", so byteOrderMark points at the byte-order bytes, and the patched
    // offsets below count from there.
    const qsizetype byteOrderMark = file.indexOf(QByteArray("MPF\0MM", 6)) + 4;
    const auto patched = [&](qsizetype offset, QByteArray bytes) {
        // Copies the file and overwrites bytes at the given distance from the byte-order bytes.
        return QByteArray(file).replace(byteOrderMark + offset, bytes.size(), bytes);
    };
    // A Full HD entry stated where the VGA preview lies.
    const QByteArray sharing =
        multiPictureJpeg(grainyCameraJpeg(QSize(800, 600)),
                         {{0x010001, preview}, {0x010002, preview, quint32(at - byteOrderMark)}});
    struct Case {
        const char* name;
        QByteArray head;
        qint64 fileSize;
        std::optional<FileStretch> expected;
    };
    // The head and the file size are given apart: one byte less than the file lets the entry reach
    // past the end, and a head cut 40 bytes after the byte-order bytes ends inside the index.
    const std::vector<Case> cases{
        {"whole", file, file.size(), FileStretch{at, preview.size()}},
        {"the file is shorter than the entry says", file, file.size() - 1, std::nullopt},
        {"the head ends inside the index", file.left(byteOrderMark + 40), file.size(),
         std::nullopt},
        {"an entry list longer than its segment", patched(38, QByteArray("\x00\x00\x10\x00", 4)),
         file.size(), std::nullopt},
        {"a first directory past the segment", patched(4, QByteArray("\x00\x01\x00\x00", 4)),
         file.size(), std::nullopt},
        {"an entry inside the photo itself", patched(74, QByteArray("\x00\x01\x11\x70", 4)),
         file.size(), std::nullopt},
        {"an entry over another picture", sharing, sharing.size(), std::nullopt},
        {"an unknown byte order", patched(0, "XX"), file.size(), std::nullopt},
        {"no JPEG", QByteArray(1000, 'x'), file.size(), std::nullopt},
    };
    for (const Case& c : cases) {
        // The whole-file case gives the preview's offset and length as a FileStretch; every
        // damaged case gives none.
        EXPECT_EQ(multiPicturePreview(c.head, c.fileSize, 280), c.expected) << c.name;
    }
}

// A camera may write a thumbnail of another shape than the photo's: with black bars, or the
// landscape thumbnail of a photo cropped to portrait afterwards.
TEST_F(ThumbnailServiceTest, anExifThumbnailServesOnlyInThePhotosShapeAndWithoutBlackBars) {
    const auto thumbnailed = [&](const QString& name, QSize photoSize, const QImage& thumbnail) {
        const QString path = phone.filePath("DCIM/" + name);
        writeJpegWithExif(path, quarteredPicture(photoSize), [&](Exiv2::ExifData& exif) {
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            thumbnail.save(&buffer, "JPEG", 90);
            Exiv2::ExifThumb(exif).setJpegThumbnail(
                reinterpret_cast<const Exiv2::byte*>(bytes.constData()), long(bytes.size()));
        });
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return put(name, file.readAll());
    };
    // 160 × 120 for a 3:2 photo: the picture is 160 × 107, with bars above and below.
    QImage letterboxed(160, 120, QImage::Format_RGB32);
    letterboxed.fill(Qt::black);
    QPainter(&letterboxed).drawImage(QRect(0, 7, 160, 107), quarteredPicture(QSize(600, 400)));
    const DeviceFile barred = thumbnailed("barred.jpg", QSize(600, 400), letterboxed);
    const auto fromThumbnail = blockingWait(service.thumbnail(barred, device, 160));
    ASSERT_TRUE(fromThumbnail);
    // An aspect of 1.5 within 0.03 shows the bars were cut away rather than kept at 4:3.
    EXPECT_NEAR(double(fromThumbnail->width()) / fromThumbnail->height(), 1.5, 0.03);
    // Near the top-left and bottom-left corners the result reads red and blue, colours the bars
    // would have covered.
    EXPECT_TRUE(near(fromThumbnail->pixel(3, 1), qRgb(255, 0, 0))) << "no bar at the top";
    EXPECT_TRUE(near(fromThumbnail->pixel(3, fromThumbnail->height() - 2), qRgb(0, 0, 255)))
        << "no bar at the bottom";

    // A landscape thumbnail left from before the photo was cropped to portrait.
    const DeviceFile cropped =
        thumbnailed("cropped.jpg", QSize(300, 400), quarteredPicture(QSize(160, 120)));
    const auto decoded = blockingWait(service.thumbnail(cropped, device, 160));
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), QSize(120, 160));
}

TEST_F(ThumbnailServiceTest, rotatedPhotosComeOutUprightOnBothPaths) {
    // Orientation 6: the stored picture is turned 90° clockwise to be shown, so its
    // bottom-left quarter (blue) ends up top left.
    for (const int thumbnailSide : {0, 200}) {
        const DeviceFile photo = putCameraJpeg(QStringLiteral("turned-%1.jpg").arg(thumbnailSide),
                                               QSize(400, 300), thumbnailSide, 6);
        const auto image = blockingWait(service.thumbnail(photo, device, 160));
        ASSERT_TRUE(image) << thumbnailSide;
        // 400×300 turned a quarter turn is taller than wide.
        EXPECT_GT(image->height(), image->width()) << thumbnailSide;
        // Blue top left and red top right, as the quarter turn described above places them.
        EXPECT_TRUE(near(image->pixel(5, 5), qRgb(0, 0, 255))) << thumbnailSide;
        EXPECT_TRUE(near(image->pixel(image->width() - 5, 5), qRgb(255, 0, 0))) << thumbnailSide;
    }
    EXPECT_EQ(repository.downloads, 0) << "both lie within their first bytes";
}

// 1600 × 1400 16-bit samples come before the preview's directory and data: past the first
// 4 MiB, which the directories in the head lead to.
TEST_F(ThumbnailServiceTest, aDngPreviewIsReadAloneWhereverItsDirectoryAndDataLie) {
    constexpr qint64 head = 4 * 1024 * 1024;
    struct Case {
        const char* name;
        QSize rawSize;
        int size;
        int expectedSide;
        qsizetype ranges;
    };
    // 1600×1400 samples of two bytes are 4,480,000 bytes, more than the 4,194,304 of the head, so
    // the preview lies past it; 400×300 take 240,000 and leave it inside. Asked for 560 with only
    // a 320 preview, the 320 one is given.
    const std::vector<Case> cases{
        {"within the first 4 MiB", QSize(400, 300), 160, 160, 0},
        {"past the first 4 MiB: its directory, then the rest of the preview", QSize(1600, 1400),
         160, 160, 2},
        {"a larger size than any preview: the largest, as from the whole file", QSize(1600, 1400),
         560, 320, 2},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceFile raw = put(QStringLiteral("raw-%1.dng").arg(index++),
                                   handMadeDng(grainyPicture(c.rawSize), 320));
        repository.forgetReads();
        const auto details = blockingWait(service.photoDetails(raw, device, c.size, 160, true));
        ASSERT_TRUE(details);
        EXPECT_EQ(longSide(details->preview), c.expectedSide);
        EXPECT_EQ(details->metadata.pixelWidth, c.rawSize.width());
        EXPECT_EQ(details->metadata.cameraModel, QStringLiteral("Raw One"));
        // One 4 MiB first read in every case; any further reads are the ranges counted per case.
        EXPECT_EQ(repository.prefixRequests, QList<qint64>{head});
        EXPECT_EQ(repository.rangeRequests.size(), c.ranges);
        for (const auto& [offset, length] : repository.rangeRequests) {
            EXPECT_GT(offset, head);
        }
        // Under head plus 64 KiB: only the directory and preview were read beyond the head.
        EXPECT_LT(repository.bytesCopied, head + 64 * 1024);
        EXPECT_TRUE(eachByteReadOnce(repository.reads));
        EXPECT_EQ(repository.downloads, 0);
    }
}

// Phones write a small thumbnail first and the raw data and any larger preview after it. A
// smaller picture than asked serves only when no larger one lies further in, as from the whole
// file.
TEST_F(ThumbnailServiceTest, aDngsSmallThumbnailInItsHeadServesOnlyWhenNoLargerPreviewLiesFurther) {
    constexpr qint64 head = 4 * 1024 * 1024;
    struct Case {
        const char* name;
        int previewSide;
        int size;
        int expectedSide;
        bool readsFurther;
    };
    // At 160 the thumbnail in the head serves; at 280 the 1024 preview further in is read; with no
    // other preview the 160 thumbnail serves as it is, though 280 was asked.
    const std::vector<Case> cases{
        {"the list's size: the thumbnail", 1024, 160, 160, false},
        {"a larger size: the preview further in", 1024, 280, 280, true},
        {"a larger size and no other preview: the thumbnail as it is", 0, 280, 160, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceFile raw =
            put(QStringLiteral("phone-%1.dng").arg(index++),
                handMadeDng(grainyPicture(QSize(1600, 1400)), c.previewSide, 160));
        repository.forgetReads();
        const auto details = blockingWait(service.photoDetails(raw, device, c.size, 160, true));
        ASSERT_TRUE(details);
        EXPECT_EQ(longSide(details->preview), c.expectedSide);
        EXPECT_EQ(details->metadata.pixelWidth, 1600);
        EXPECT_EQ(details->metadata.cameraModel, QStringLiteral("Raw One"));
        // A range read happens only where the answer needed the preview further in.
        EXPECT_EQ(!repository.rangeRequests.isEmpty(), c.readsFurther);
        EXPECT_LT(repository.bytesCopied, head + 1024 * 1024);
        EXPECT_TRUE(eachByteReadOnce(repository.reads));
        EXPECT_EQ(repository.downloads, 0);
    }
}

// A file cut short leaves the preview's directory or data reaching past its end: nothing is
// read there, the rest of the file is read once and decoded as it is. Cut inside a directory,
// it is too damaged for the raw decoder and gives none.
TEST_F(ThumbnailServiceTest, aDngCutShortAroundItsPreviewIsReadOnceToItsEnd) {
    const QByteArray dng = handMadeDng(quarteredPicture(QSize(1600, 1400)), 320);
    // The raw samples are multiples of 60 and never hold 0xFF: the first JPEG start past them
    // is the preview's, whose directory of 150 bytes and six bytes of values come before it.
    const qsizetype preview = dng.indexOf(QByteArray("\xFF\xD8\xFF", 3), 4 * 1024 * 1024);
    ASSERT_GT(preview, 0);
    struct Case {
        const char* name;
        qsizetype size;
        bool decodes;
    };
    // The directory's 150 bytes and 6 value bytes end where the preview starts, so they span
    // preview − 156 to preview − 6. Cutting at preview − 60 lands inside them; preview + 100 keeps
    // the directory and the first 100 bytes of the JPEG.
    const std::vector<Case> cases{
        {"inside the preview's data", preview + 100, true},
        {"inside the preview's directory", preview - 60, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DeviceFile raw = put(QStringLiteral("cut-%1.dng").arg(index++), dng.left(c.size));
        repository.forgetReads();
        const auto image = blockingWait(service.thumbnail(raw, device, 160));
        EXPECT_EQ(image.has_value(), c.decodes);
        if (image) {
            EXPECT_EQ(longSide(*image), 160);
        }
        // Bytes copied equal the cut size in both cases: nothing was requested past the end.
        EXPECT_EQ(repository.bytesCopied, c.size);
        EXPECT_TRUE(eachByteReadOnce(repository.reads));
        EXPECT_EQ(repository.downloads, 0);
    }
}

TEST_F(ThumbnailServiceTest, aDngWithoutAnyPreviewIsDevelopedFromItsRawData) {
    const DeviceFile raw = put("raw.dng", handMadeDng(quarteredPicture(QSize(1600, 1400)), 0));
    const auto image = blockingWait(service.thumbnail(raw, device, 160));
    ASSERT_TRUE(image);
    EXPECT_EQ(longSide(*image), 160);
    // With no preview to jump to, the loader reads the whole file once.
    EXPECT_EQ(repository.bytesCopied, *raw.size) << "past its first 4 MiB, each byte once";
    EXPECT_EQ(repository.downloads, 0);
}

TEST_F(ThumbnailServiceTest, heicThumbnailItemsServeSmallSizesAndTheImageItselfTheRest) {
    const QImage picture = quarteredPicture(QSize(640, 480));
    // The HEIC's thumbnail item is 200 on its long side: enough for 160.
    const DeviceFile withThumbnail = put("thumb.heic", heicBytes(picture, 200));
    const auto quick = blockingWait(service.thumbnail(withThumbnail, device, 160));
    ASSERT_TRUE(quick);
    EXPECT_EQ(longSide(*quick), 160);
    EXPECT_EQ(repository.downloads, 0);

    // 280 exceeds the item's 200, so the image itself is decoded.
    const auto large = blockingWait(service.thumbnail(withThumbnail, device, 280));
    ASSERT_TRUE(large);
    EXPECT_EQ(longSide(*large), 280) << "the thumbnail item is smaller than asked";
}

// The encoder writes the thumbnail's and the Exif item's data after the main image's (and after
// 4.5 MB of XMP in the second case).
TEST_F(ThumbnailServiceTest, aHeicsThumbnailAndExifFurtherInAreReadAloneInOneRange) {
    constexpr qint64 head = 64 * 1024;
    const QByteArray exif =
        exifBlock([](Exiv2::ExifData& data) { data["Exif.Image.Make"] = "Apple"; });
    struct Case {
        const char* name;
        qint64 padding;
        qint64 beyond;
    };
    // 4,500,000 bytes of padding put the thumbnail and Exif past the 4 MiB mark in the second
    // case.
    const std::vector<Case> cases{
        {"past the first 64 KiB", 0, head},
        {"past the first 4 MiB", 4'500'000, 4'500'000},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = heicBytes(grainyPicture(QSize(640, 480)), 200, exif, c.padding);
        ASSERT_GT(bytes.size(), c.beyond);
        const DeviceFile photo = put(QStringLiteral("far-%1.heic").arg(index++), bytes);
        repository.forgetReads();
        const auto details = blockingWait(service.photoDetails(photo, device, 160, 160, true));
        ASSERT_TRUE(details);
        EXPECT_EQ(longSide(details->preview), 160);
        EXPECT_EQ(details->metadata.pixelWidth, 640);
        EXPECT_EQ(details->metadata.cameraMake, QStringLiteral("Apple"));
        EXPECT_EQ(repository.prefixRequests, QList<qint64>{head});
        // The thumbnail and the Exif item are fetched together in one range under 64 KiB, starting
        // past the padding.
        ASSERT_EQ(repository.rangeRequests.size(), 1) << "the thumbnail and Exif lie together";
        EXPECT_GT(repository.rangeRequests.first().first, c.beyond);
        EXPECT_LT(repository.rangeRequests.first().second, 64 * 1024);
        EXPECT_TRUE(eachByteReadOnce(repository.reads));
        EXPECT_EQ(repository.downloads, 0);

        // The inspector's size is more than the thumbnail has: the rest is read, once.
        repository.forgetReads();
        // 280 exceeds the thumbnail's 200, so the rest of the file is read, still each byte once.
        const auto larger = blockingWait(service.photoDetails(photo, device, 280, 160, true));
        ASSERT_TRUE(larger);
        EXPECT_EQ(longSide(larger->preview), 280);
        EXPECT_EQ(repository.bytesCopied, bytes.size());
        EXPECT_TRUE(eachByteReadOnce(repository.reads));
        EXPECT_EQ(repository.downloads, 0);
    }
}

// Qt writes no GIF, so the table has none; GIF reads through the same reader as PNG.
TEST_F(ThumbnailServiceTest, otherFormatsAreCopiedWholeAndScaled) {
    // 500×250 scales to 160×80 for 160.
    const QImage picture = quarteredPicture(QSize(500, 250));
    for (const auto& [name, format] : std::vector<std::pair<QString, const char*>>{
             {"a.png", "png"}, {"b.webp", "webp"}, {"d.bmp", "bmp"}, {"e.tiff", "tiff"}}) {
        const auto image =
            blockingWait(service.thumbnail(putImage(name, picture, format), device, 160));
        ASSERT_TRUE(image) << name.toStdString();
        EXPECT_EQ(image->size(), QSize(160, 80)) << name.toStdString();
    }
    // No first read for these formats: each was copied whole.
    EXPECT_TRUE(repository.prefixRequests.isEmpty());
}

TEST_F(ThumbnailServiceTest, cachedAnswersNeedNoDeviceAndANewVersionOrSizeMisses) {
    const DeviceFile photo = putImage("p.png", quarteredPicture(QSize(400, 300)), "png");
    ASSERT_TRUE(blockingWait(service.thumbnail(photo, device, 160)));
    // The second call is answered from the cache: still one copy.
    ASSERT_TRUE(blockingWait(service.thumbnail(photo, device, 160)));
    EXPECT_EQ(repository.downloads, 1);
    // 280 gives a new key, a new copy and a second cached file.
    ASSERT_TRUE(blockingWait(service.thumbnail(photo, device, 280)));
    EXPECT_EQ(repository.downloads, 2);
    EXPECT_EQ(cachedImages().size(), 2);

    DeviceFile changed = photo;
    // A time 60 seconds later changes both keys, so both sizes miss and copy again: four copies in
    // all.
    changed.modifiedAt = photo.modifiedAt->addSecs(60);
    ASSERT_TRUE(blockingWait(service.thumbnail(changed, device, 160)));
    ASSERT_TRUE(blockingWait(service.thumbnail(changed, device, 280)));
    EXPECT_EQ(repository.downloads, 4);
}

TEST_F(ThumbnailServiceTest,
       theInspectorShowsTheListThumbnailWhenMetadataIsCachedAndCopiesOtherwise) {
    const DeviceFile photo = putImage("p.png", quarteredPicture(QSize(400, 300)), "png");
    ASSERT_TRUE(blockingWait(service.thumbnail(photo, device, 160)));
    // Metadata and the 160 list thumbnail are cached; with the last argument false that thumbnail
    // stands in for 280 and no copy is made.
    const auto fromCache = blockingWait(service.photoDetails(photo, device, 280, 160, false));
    ASSERT_TRUE(fromCache);
    EXPECT_EQ(longSide(fromCache->preview), 160);
    EXPECT_EQ(fromCache->metadata.pixelWidth, 400);
    EXPECT_EQ(repository.downloads, 1);

    // A new run knows only the disk; without the metadata file the photo is copied again.
    ADBThumbnailService nextRun(repository, cache, settings, caches.filePath("Copies"));
    for (const QString& name : QDir(caches.filePath("Thumbnails")).entryList({"*.json"})) {
        QFile::remove(caches.filePath("Thumbnails/" + name));
    }
    const auto copied = blockingWait(nextRun.photoDetails(photo, device, 280, 160, false));
    ASSERT_TRUE(copied);
    EXPECT_EQ(longSide(copied->preview), 280);
    EXPECT_EQ(repository.downloads, 2);

    // Size 0 with the last argument true gives the whole 400×300 image and needs another copy.
    const auto fullSize = blockingWait(nextRun.photoDetails(photo, device, 0, 0, true));
    ASSERT_TRUE(fullSize);
    EXPECT_EQ(fullSize->preview.size(), QSize(400, 300)) << "size 0 is the whole image";
    EXPECT_EQ(repository.downloads, 3) << "the exact size only";
}

TEST_F(ThumbnailServiceTest, aLoadCancelledAfterItsCopyReturnsNoneAndCachesNothing) {
    const DeviceFile photo = putImage("p.png", quarteredPicture(QSize(400, 300)), "png");
    // Holding copies lets the test cancel the load while its copy is in progress.
    repository.holdDownloads(true);
    const auto load = spawn(service.thumbnail(photo, device, 160));
    ASSERT_TRUE(QTest::qWaitFor([&] { return repository.heldDownloads() == 1; }, 30000));
    // Cancelled while the copy is held, then released, so the cancellation takes effect after the
    // copy is made.
    load.cancel();
    repository.releaseDownloads();
    EXPECT_EQ(blockingWait(load), std::nullopt);
    EXPECT_TRUE(cachedImages().isEmpty());
    ASSERT_EQ(repository.downloadFolders.size(), 1);
    // Waited for, since the copy's folder may be removed after the load has answered.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !QFileInfo::exists(repository.downloadFolders.first()); }, 30000));
}

TEST_F(ThumbnailServiceTest, aRequestCancelledWhileTheCacheAnswersGivesNoneInsteadOfThrowing) {
    const DeviceFile photo = putImage("p.png", quarteredPicture(QSize(400, 300)), "png");
    ASSERT_TRUE(blockingWait(service.thumbnail(photo, device, 160)));
    ASSERT_TRUE(blockingWait(service.photoDetails(photo, device, 160, 160, true)));

    // A new run knows only the disk, so each request waits for a worker thread to read it, and
    // is cancelled there.
    ThumbnailCache diskOnly{caches.filePath("Thumbnails"), 512'000'000, clock};
    ADBThumbnailService nextRun(repository, diskOnly, settings, caches.filePath("Copies"));
    const auto thumbnail = spawn(nextRun.thumbnail(photo, device, 160));
    thumbnail.cancel();
    // Starts as a real image, so the check below shows the result was replaced by none.
    std::optional<QImage> image = QImage(1, 1, QImage::Format_RGB32);
    EXPECT_NO_THROW(image = blockingWait(thumbnail));
    EXPECT_EQ(image, std::nullopt);

    const auto details = spawn(nextRun.photoDetails(photo, device, 160, 160, true));
    details.cancel();
    std::optional<PhotoDetails> answer;
    EXPECT_NO_THROW(answer = blockingWait(details));
    EXPECT_FALSE(answer.has_value());
}

TEST_F(ThumbnailServiceTest, atMostTwoCopiesRunAtOnce) {
    repository.holdDownloads(true);
    std::vector<TaskHandle<std::optional<QImage>>> loads;
    for (const char* name : {"1.png", "2.png", "3.png"}) {
        loads.push_back(spawn(service.thumbnail(
            putImage(name, quarteredPicture(QSize(100, 80)), "png"), device, 160)));
    }
    // Two copies held and the third load waiting for a slot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repository.heldDownloads() == 2; }, 30000));
    EXPECT_EQ(repository.downloads, 2);
    repository.releaseDownloads();
    // Releasing the first two lets the third begin its copy.
    ASSERT_TRUE(QTest::qWaitFor([&] { return repository.heldDownloads() == 1; }, 30000));
    EXPECT_EQ(repository.downloads, 3);
    repository.releaseDownloads();
    for (const auto& load : loads) {
        EXPECT_TRUE(blockingWait(load));
    }
}

TEST_F(ThumbnailServiceTest, failuresAndFilesThatAreNotPhotosGiveNoneAndLeaveNoCopies) {
    // 5000 bytes fit in the first read and are no JPEG, so no copy follows.
    const DeviceFile broken = put("broken.jpg", QByteArray(5000, 'x'));
    // Listed with a size, but no file is there: each call attempts a whole copy and fails.
    const DeviceFile missing{"gone.png", "/sdcard/DCIM/gone.png", false, 10, std::nullopt};
    const DeviceFile text = put("notes.txt", "hello");
    const DeviceFile folder{"Album.jpg", "/sdcard/DCIM/Album.jpg", true, std::nullopt,
                            std::nullopt};
    for (const DeviceFile& file : {broken, missing, text, folder}) {
        EXPECT_EQ(blockingWait(service.thumbnail(file, device, 160)), std::nullopt)
            << file.name.toStdString();
        EXPECT_FALSE(blockingWait(service.photoDetails(file, device, 280, 160, false)));
    }
    // Only the missing PNG is copied, once per call; the text file and the folder lead to no read.
    EXPECT_EQ(repository.downloads, 2) << "the missing PNG, once for each call; the broken "
                                          "JPEG lay within its first bytes";
    // Every copy folder, including those of failed loads, is gone.
    for (const QString& copy : repository.downloadFolders) {
        EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    }
    EXPECT_TRUE(cachedImages().isEmpty());
}

TEST_F(ThumbnailServiceTest, aWholeCopyWaitsInAPrivateFolderAndAFolderSwappedForALinkIsNotEntered) {
    QTemporaryDir home;
    writeFile(home.filePath("notes.txt"), "keep me");
    const DeviceFile photo = putImage("p.png", quarteredPicture(QSize(400, 300)), "png");
    repository.holdDownloads(true);
    const auto load = spawn(service.thumbnail(photo, device, 160));
    ASSERT_TRUE(QTest::qWaitFor([&] { return repository.heldDownloads() == 1; }, 30000));
    const QString folder = repository.downloadFolders.first();
    // The copy's folder and the run's folder around it: only this user may enter them.
    for (const QString& path : {folder, QFileInfo(folder).absolutePath()}) {
        struct stat status {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0);
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << path.toStdString();
        EXPECT_EQ(status.st_mode & 07777, 0700u) << path.toStdString();
        EXPECT_EQ(status.st_uid, ::geteuid()) << path.toStdString();
    }

    // The copy's folder is swapped for a link to the user's home before it is removed.
    ASSERT_TRUE(QDir().rename(folder, folder + "-moved"));
    ASSERT_TRUE(QFile::link(home.path(), folder));
    repository.releaseDownloads();
    blockingWait(load);
    // Waiting until the path is no longer a link: the clean-up removed the link itself while the
    // home folder's file and content stay as they were.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !QFileInfo(folder).isSymLink(); }, 30000));
    EXPECT_EQ(entryNames(home.path()), QStringList{"notes.txt"});
    EXPECT_EQ(readFile(home.filePath("notes.txt")), "keep me");
}

TEST_F(ThumbnailServiceTest, whatACrashedRunLeftIsSweptWhenTheNextRunStartsBeforeAnyCopy) {
    // A copy left under a crashed run's folder before this run starts.
    writeFile(caches.filePath("Copies/run-crashed/copy-1/IMG_1.jpg"), "photo");
    // Building the service starts the sweep, with no load asked for.
    const ADBThumbnailService nextRun(repository, cache, settings, caches.filePath("Copies"));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !QFileInfo::exists(caches.filePath("Copies/run-crashed")); }, 30000));
    // The sweep needed no copy from the device.
    EXPECT_EQ(repository.downloads, 0);
}
