// The thumbnail service against the simulated phone with the real adb: the sample phone's
// camera photos, its DNG and its HEIC, the inspector's reads of a camera JPEG and of previews
// far into a HEIC and a DNG, and a photo that disappears before it is loaded.
#include "FileReads.h"
#include "PhoneIntegration.h"
#include "PhotoFixtures.h"
#include "SamplePhone.h"
#include "SampleTree.h"
#include "async/BlockingWait.h"
#include "media/cache/ThumbnailCache.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "media/thumbnails/ADBThumbnailService.h"
#include "platform/FreshPreferences.h"

namespace {

class PhoneThumbnails : public PhoneIntegrationTest {
protected:
    void SetUp() override {
        PhoneIntegrationTest::SetUp();
        ASSERT_TRUE(caches.isValid());
        writeSamplePhotos(SampleTree(hostPath(deviceFolder())));
    }

    QList<DeviceFile> cameraFiles() {
        return blockingWait(repository->listFiles(deviceFolder() + "/DCIM/Camera", device));
    }

    FreshPreferences preferences;
    QTemporaryDir caches;
    ThumbnailSettingsManager settings;
    ThumbnailCache cache{caches.filePath("Thumbnails"), 512'000'000};
    ADBThumbnailService service{*repository, cache, settings};
};

} // namespace

TEST_F(PhoneThumbnails, cameraPhotosTheDngAndTheHeicAllGetThumbnails) {
    const QList<DeviceFile> files = cameraFiles();
    int jpegs = 0;
    for (const DeviceFile& file : files) {
        const auto format = photoFormatOfName(file.name);
        ASSERT_TRUE(format) << file.name.toStdString();
        jpegs += *format == PhotoFormat::jpeg ? 1 : 0;
        const auto image = blockingWait(service.thumbnail(file, device, 160));
        ASSERT_TRUE(image) << file.name.toStdString();
        EXPECT_EQ(std::max(image->width(), image->height()), 160) << file.name.toStdString();
    }
    EXPECT_GE(jpegs, 5);
    // The HEIC carries no thumbnail item, but its first bytes are all of it: it is decoded
    // from them rather than copied again.
    EXPECT_EQ(runner->count("pull"), 0);
    EXPECT_EQ(runner->count("exec-out"), files.size()) << "one read of each photo's head";
}

TEST_F(PhoneThumbnails, detailsOfTheHeicAndTheDngCarryTheirMetadataAndFullSizeImages) {
    for (const DeviceFile& file : cameraFiles()) {
        const auto format = photoFormatOfName(file.name);
        if (format != PhotoFormat::heif && format != PhotoFormat::dng) {
            continue;
        }
        const auto details = blockingWait(service.photoDetails(file, device, 0, 0, true));
        ASSERT_TRUE(details) << file.name.toStdString();
        EXPECT_TRUE(details->metadata.location) << file.name.toStdString();
        EXPECT_TRUE(details->metadata.cameraModel) << file.name.toStdString();
        EXPECT_EQ(details->preview.width(), details->metadata.pixelWidth)
            << file.name.toStdString();
        if (format == PhotoFormat::dng) {
            ASSERT_TRUE(details->metadata.dng);
            EXPECT_EQ(details->metadata.dng->version, QStringLiteral("1.4.0.0"));
        }
    }
}

// After the head, the inspector reads only a multi-picture preview, or else the rest of the
// file: never the whole file again.
TEST_F(PhoneThumbnails, theInspectorReadsAPreviewOrTheRestAfterTheHeadAndNoFileTwice) {
    const QByteArray primary = grainyCameraJpeg(QSize(1600, 1200));
    const QByteArray preview = plainJpeg(grainyPicture(QSize(640, 480)));
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"with-preview.jpg", multiPictureJpeg(primary, {{0x010001, preview}})},
        {"without-preview.jpg", primary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(hostPath(deviceFolder()) + "/" + c.name, c.bytes);
        const DeviceFile file{c.name, deviceFolder() + "/" + c.name, false, c.bytes.size(), {}};
        runner->calls.clear();
        const auto details = blockingWait(service.photoDetails(file, device, 280, 160, true));
        ASSERT_TRUE(details);
        EXPECT_EQ(std::max(details->preview.width(), details->preview.height()), 280);
        EXPECT_EQ(details->metadata.pixelWidth, 1600);
        EXPECT_EQ(runner->count("pull"), 0);
        EXPECT_EQ(runner->count("exec-out"), 2) << "the head, then the preview or the rest";
    }
}

namespace {

// Remembers where each read of a file lay, as the phone's bytes came back.
class ReadRecordingRepository : public ADBDeviceRepository {
public:
    using ADBDeviceRepository::ADBDeviceRepository;

    Task<QByteArray> readFilePrefix(DeviceFile file, qint64 maxBytes,
                                    AndroidDevice device) override {
        QByteArray bytes = co_await ADBDeviceRepository::readFilePrefix(file, maxBytes, device);
        reads.append({0, bytes.size()});
        co_return bytes;
    }
    Task<QByteArray> readFileRange(DeviceFile file, qint64 offset, qint64 maxBytes,
                                   AndroidDevice device) override {
        QByteArray bytes =
            co_await ADBDeviceRepository::readFileRange(file, offset, maxBytes, device);
        reads.append({offset, bytes.size()});
        co_return bytes;
    }

    qint64 bytesRead() const {
        qint64 total = 0;
        for (const FileStretch& read : reads) {
            total += read.length;
        }
        return total;
    }

    QList<FileStretch> reads;
};

} // namespace

// A HEIC's thumbnail item and a DNG's preview past the first 4 MiB are read by their own
// ranges; a size larger than a HEIC's thumbnail reads the rest, and no byte crosses twice.
TEST_F(PhoneThumbnails, previewsFarIntoAHeicAndADngAreReadAloneAndNoByteTwice) {
    ReadRecordingRepository recording(*runner);
    ADBThumbnailService reading{recording, cache, settings};
    const QByteArray exif =
        exifBlock([](Exiv2::ExifData& data) { data["Exif.Image.Make"] = "Apple"; });
    struct Case {
        const char* name;
        QByteArray bytes;
        int size;
        int expectedSide;
        qsizetype expectedReads;
        qint64 mostBytes;
    };
    const QByteArray heic = heicBytes(grainyPicture(QSize(640, 480)), 200, exif, 4'500'000);
    const QByteArray dng = handMadeDng(grainyPicture(QSize(1600, 1400)), 320);
    const std::vector<Case> cases{
        {"far.heic", heic, 160, 160, 2, 128 * 1024},
        {"rest.heic", heic, 280, 280, 2, heic.size()},
        {"far.dng", dng, 280, 280, 3, 4 * 1024 * 1024 + 64 * 1024},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(hostPath(deviceFolder()) + "/" + c.name, c.bytes);
        const DeviceFile file{c.name, deviceFolder() + "/" + c.name, false, c.bytes.size(), {}};
        runner->calls.clear();
        recording.reads.clear();
        const auto details = blockingWait(reading.photoDetails(file, device, c.size, 160, true));
        ASSERT_TRUE(details);
        EXPECT_EQ(std::max(details->preview.width(), details->preview.height()), c.expectedSide);
        EXPECT_EQ(runner->count("pull"), 0);
        EXPECT_EQ(runner->count("exec-out"), c.expectedReads);
        EXPECT_EQ(recording.reads.size(), c.expectedReads);
        EXPECT_LE(recording.bytesRead(), c.mostBytes);
        EXPECT_TRUE(eachByteReadOnce(recording.reads));
    }
}

TEST_F(PhoneThumbnails, aPhotoDeletedAfterListingGivesNoneQuietly) {
    const QList<DeviceFile> files = cameraFiles();
    ASSERT_FALSE(files.isEmpty());
    for (const DeviceFile& file : files) {
        ASSERT_TRUE(QFile::remove(hostPath(file.path)));
    }
    for (const DeviceFile& file : files) {
        EXPECT_EQ(blockingWait(service.thumbnail(file, device, 160)), std::nullopt)
            << file.name.toStdString();
        EXPECT_FALSE(blockingWait(service.photoDetails(file, device, 280, 160, false)));
    }
    EXPECT_TRUE(QDir(caches.filePath("Thumbnails")).isEmpty());
}
