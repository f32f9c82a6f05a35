// The inspector's data: the selection's size, photo details and place, row thumbnails and the
// full-size preview; answers for items no longer selected or previewed are dropped.
#include "BrowserTest.h"

#include "async/BlockingWait.h"

namespace {

// Tests tell the images apart by width alone, so each photo gets a square of its own size: 280 and
// 200 here, and 4000 for the full-size preview.
QImage pixels(int size) {
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    return image;
}

class BrowserInspector : public BrowserTest {
protected:
    // IMG_1 has a position and metadata and IMG_2 has neither, so only IMG_1 can get a place. The
    // folder is opened and settled here, so every test starts from a finished listing.
    void SetUp() override {
        photos.photos.insert("/sdcard/DCIM/IMG_1.HEIC",
                             {pixels(280), PhotoPosition{59.94, 30.31, std::nullopt, std::nullopt},
                              QVariant("Pixel 7")});
        photos.photos.insert("/sdcard/DCIM/IMG_2.jpg", {pixels(200), std::nullopt, QVariant()});
        photos.placeName = "Saint Petersburg";
        attach();
        viewModel.openLocation("/sdcard/DCIM");
        settle();
    }
};

} // namespace

TEST_F(BrowserInspector, aSingleSelectedPhotoGetsItsDetailsAndPlace) {
    viewModel.select(entry("IMG_1.HEIC"), Qt::NoModifier);
    settle();

    ASSERT_TRUE(viewModel.selectedPhotoDetails().has_value());
    EXPECT_EQ(viewModel.selectedPhotoDetails()->metadata, QVariant("Pixel 7"));
    EXPECT_EQ(viewModel.selectedPhotoPlace(), "Saint Petersburg");
    EXPECT_FALSE(viewModel.isLoadingPhotoDetails());
    EXPECT_FALSE(viewModel.isResolvingPhotoPlace());
    EXPECT_EQ(viewModel.selectedTotalSize(), 100);
    // The inspector's details request is logged as the path plus 280 160 0, and the preview's
    // full-size request uses 0 0 1. Gates keyed by these exact strings can hold one request
    // without holding the other.
    EXPECT_EQ(photos.calls.filter("details"),
              QStringList{"details /sdcard/DCIM/IMG_1.HEIC 280 160 0"});

    // Ctrl adds IMG_2, which makes two selected items. The details and the place are cleared and
    // no second details call is made, while the size, 300, now covers both items (IMG_1 alone was
    // 100).
    viewModel.select(entry("IMG_2.jpg"), Qt::ControlModifier);
    settle();
    EXPECT_EQ(viewModel.selectedPhotoDetails(), std::nullopt) << "two items: no photo details";
    EXPECT_EQ(viewModel.selectedPhotoPlace(), std::nullopt);
    EXPECT_EQ(photos.calls.filter("details").size(), 1);
    EXPECT_EQ(viewModel.selectedTotalSize(), 300);
}

TEST_F(BrowserInspector, answersForAnEarlierSelectionAreDropped) {
    // Both of IMG_1's answers are held back so that they can only arrive after the selection has
    // moved to IMG_2.
    photos.gates.close("details /sdcard/DCIM/IMG_1.HEIC 280 160 0");
    repository.gates.close("totalSize /sdcard/DCIM/IMG_1.HEIC");
    viewModel.select(entry("IMG_1.HEIC"), Qt::NoModifier);
    settle();
    EXPECT_TRUE(viewModel.isLoadingPhotoDetails());
    EXPECT_TRUE(viewModel.isCalculatingSelectedSize());

    viewModel.select(entry("IMG_2.jpg"), Qt::NoModifier);
    settle();
    // The stale answers are released after IMG_2's have landed. The 200-wide preview and the size
    // of 200 show that IMG_1's late results were discarded and did not overwrite IMG_2's.
    photos.gates.open("details /sdcard/DCIM/IMG_1.HEIC 280 160 0");
    repository.gates.open("totalSize /sdcard/DCIM/IMG_1.HEIC");
    settle();

    ASSERT_TRUE(viewModel.selectedPhotoDetails().has_value());
    EXPECT_EQ(viewModel.selectedPhotoDetails()->preview.width(), 200);
    EXPECT_EQ(viewModel.selectedTotalSize(), 200);
    EXPECT_EQ(viewModel.selectedPhotoPlace(), std::nullopt) << "IMG_2 has no position";
}

TEST_F(BrowserInspector, aPlaceArrivingAfterTheSelectionMovedOnIsDropped) {
    photos.gates.close("place 59.94,30.31");
    viewModel.select(entry("IMG_1.HEIC"), Qt::NoModifier);
    settle();
    EXPECT_TRUE(viewModel.isResolvingPhotoPlace());

    // Clearing the selection must also end the resolving flag, not only hide the answer.
    viewModel.clearSelection();
    photos.gates.open("place 59.94,30.31");
    settle();
    EXPECT_EQ(viewModel.selectedPhotoPlace(), std::nullopt);
    EXPECT_FALSE(viewModel.isResolvingPhotoPlace());
    EXPECT_EQ(viewModel.selectedPhotoDetails(), std::nullopt);
}

TEST_F(BrowserInspector, foldersAndOtherFilesGetNoPhotoDetails) {
    // A folder whose name ends in .jpg shows that the kind comes from the entry being a folder,
    // not from its extension.
    repository.addFile("/sdcard/DCIM", "clip.mp4", 5);
    repository.addFolder("/sdcard/DCIM", "album.jpg");
    viewModel.loadFiles();
    settle();
    for (const QString name : {"clip.mp4", "album.jpg"}) {
        viewModel.select(entry(name), Qt::NoModifier);
        // This is checked right after each select and before settling, so even a briefly started
        // details request would show.
        EXPECT_FALSE(viewModel.isLoadingPhotoDetails()) << name.toStdString();
    }
    settle();
    EXPECT_TRUE(photos.calls.filter("details").isEmpty());
}

TEST_F(BrowserInspector, aFailedSizeMeasurementShowsItsError) {
    // Only IMG_2's size measurement fails. Its description must reach the error line, and the size
    // must stay unknown rather than zero.
    const auto lost = DeviceRepositoryError::commandFailedWithOutput("error: closed");
    repository.fail("totalSize /sdcard/DCIM/IMG_2.jpg", lost);
    viewModel.select(entry("IMG_2.jpg"), Qt::NoModifier);
    settle();
    EXPECT_EQ(viewModel.errorMessage(), lost.description());
    EXPECT_FALSE(viewModel.isCalculatingSelectedSize());
    EXPECT_EQ(viewModel.selectedTotalSize(), std::nullopt);
}

TEST_F(BrowserInspector, previewShowsTheInspectorImageAtOnceThenTheFullSizeOne) {
    viewModel.select(entry("IMG_1.HEIC"), Qt::NoModifier);
    settle();
    // The inspector already shows the 280-wide image. The service now switches to a 4000-wide one
    // and the full-size request is held, which separates the instant image from the loaded one.
    photos.photos["/sdcard/DCIM/IMG_1.HEIC"].preview = pixels(4000);
    photos.gates.close("details /sdcard/DCIM/IMG_1.HEIC 0 0 1");

    viewModel.open(entry("IMG_1.HEIC"));
    // There is no settle before this check: the inspector's image is shown at once while the
    // full-size load is still pending.
    EXPECT_EQ(viewModel.photoPreviewImage()->width(), 280);
    EXPECT_TRUE(viewModel.isLoadingPhotoPreview());
    photos.gates.open("details /sdcard/DCIM/IMG_1.HEIC 0 0 1");
    settle();

    // Once it has loaded, the full-size image replaces both the preview and the inspector's
    // details image.
    EXPECT_EQ(viewModel.photoPreviewImage()->width(), 4000);
    EXPECT_EQ(viewModel.selectedPhotoDetails()->preview.width(), 4000);
    EXPECT_FALSE(viewModel.isLoadingPhotoPreview());
}

TEST_F(BrowserInspector, eachPhotoThePreviewTurnsToIsCountedOnce) {
    // The expected 3 counts IMG_1, IMG_2, and IMG_2 again after the preview was closed.
    viewModel.open(entry("IMG_1.HEIC"));
    settle();
    // Opening the photo already shown is no new preview.
    viewModel.open(entry("IMG_1.HEIC"));
    settle();
    viewModel.open(entry("IMG_2.jpg"));
    settle();
    viewModel.closePhotoPreview();
    viewModel.open(entry("IMG_2.jpg"));
    settle();
    EXPECT_EQ(statistics.events.count("photo_preview_opened"), 3)
        << statistics.events.join(", ").toStdString();
}

TEST_F(BrowserInspector, closingThePreviewWhileItLoadsLeavesNoImage) {
    photos.gates.close("details /sdcard/DCIM/IMG_2.jpg 0 0 1");
    viewModel.open(entry("IMG_2.jpg"));
    EXPECT_EQ(viewModel.photoPreviewImage(), std::nullopt) << "not selected: nothing at once";
    // The preview is closed while its request is held, so the answer released afterwards must not
    // bring the preview back.
    viewModel.closePhotoPreview();
    photos.gates.open("details /sdcard/DCIM/IMG_2.jpg 0 0 1");
    settle();

    EXPECT_EQ(viewModel.previewedPhoto(), std::nullopt);
    EXPECT_EQ(viewModel.photoPreviewImage(), std::nullopt);
    EXPECT_FALSE(viewModel.isLoadingPhotoPreview());
}

TEST_F(BrowserInspector, rowThumbnailsFollowTheSetting) {
    const auto thumbnail = [this](const DeviceFile& file) {
        // blockingWait turns the asynchronous thumbnail load into a direct result, so each call
        // can be checked in turn.
        return blockingWait(viewModel.loadThumbnail(file));
    };
    EXPECT_EQ(thumbnail(entry("IMG_2.jpg"))->width(), 200);
    EXPECT_EQ(photos.calls.filter("thumbnail"),
              QStringList{"thumbnail /sdcard/DCIM/IMG_2.jpg 160"});

    // With the setting off, no thumbnail comes back and the service's call count stays at the
    // earlier one.
    photos.thumbnailsEnabled = false;
    EXPECT_EQ(thumbnail(entry("IMG_2.jpg")), std::nullopt);
    EXPECT_EQ(photos.calls.filter("thumbnail").size(), 1) << "the service is not asked";
}
