// The thumbnail service against the simulated phone with the real adb: the sample phone's
// camera photos, its DNG and its HEIC, the inspector's reads of a camera JPEG, and a photo that
// disappears before it is loaded.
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
