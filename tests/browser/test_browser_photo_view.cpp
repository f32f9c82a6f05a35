// Photos in the browser window, offscreen over the scripted phone and photo services: row
// thumbnails that follow the setting, the screen and reused rows; the inspector's image,
// properties and place; the preview and the map windows opened from it; markup in the phone's
// and the photo's words shown as written.
#include "DiagnosticLogWatch.h"
#include "EventLoop.h"
#include "LoopbackHTTPServer.h"
#include "QmlViewHarness.h"
#include "RecordingStatistics.h"
#include "ScriptedDeviceRepository.h"
#include "ScriptedPhotoServices.h"
#include "async/ManualClock.h"
#include "browser/FileBrowserViewModel.h"
#include "interface/AppLanguageManager.h"
#include "platform/Formatting.h"
#include "platform/FreshPreferences.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

// Static QML plugins must be imported by hand so that the modules the document uses can be
// resolved at load time.
Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_PhotoPlugin)

namespace {

// The application's files screen: the browser with the photo windows it opens.
const QByteArray document = R"(
import QtQuick
import QtQuick.Window
import Pavrel
import Pavrel.Interface

Window {
    id: window
    required property var viewModel
    width: 1120
    height: 860
    color: Theme.palette.windowBackground
    FilesScreen {
        anchors.fill: parent
        viewModel: window.viewModel
    }
}
)";

// The connected phone that show() opens; its folders and files come from the scripted repository
// set up in the fixture.
const AndroidDevice phone{"R58M123", "Pixel 7", AndroidDevice::State::connected,
                          ConnectionMethod::usb};

// A single solid colour, so any pixel of the thumbnail, including its centre, tells which photo it
// came from.
QImage filled(QColor colour, QSize size = {160, 120}) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A colour of its own for each of many photos.
QColor colourOf(int index) {
    // Hues step by 37 degrees modulo 360, so neighbouring photos differ clearly; index 10, for
    // example, gives hue 370 mod 360 = 10.
    return QColor::fromHsv((index * 37) % 360, 200, 220);
}

// The row's name and the colour its thumbnail shows, for every row with a thumbnail.
QMap<QString, QColor> shownThumbnails(const QmlViewHarness& views) {
    // Rows that have no rowThumbnail child, or whose thumbnail is hidden, are skipped, so a row
    // that still shows its symbol does not appear in the map. Each shown row is keyed by its name.
    QMap<QString, QColor> shown;
    for (QQuickItem* row : views.findAll("fileRow")) {
        auto* thumbnail = row->findChild<QQuickItem*>("rowThumbnail");
        if (!thumbnail || !thumbnail->isVisible()) {
            continue;
        }
        const QImage image = thumbnail->property("image").value<QImage>();
        shown.insert(row->property("name").toString(), image.pixelColor(image.rect().center()));
    }
    return shown;
}

// Returns the first visible top-level window with exactly this title, or null, so a window that is
// closed but not yet deleted no longer counts.
QWindow* windowTitled(const QString& title) {
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window->title() == title) {
            return window;
        }
    }
    return nullptr;
}

class BrowserPhotos : public testing::Test {
protected:
    // English is set first so every expected text below can be written in English.
    BrowserPhotos() {
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        // The map's tiles never leave the machine: nothing listens there.
        qputenv("PAVREL_TILE_URL", "http://127.0.0.1:1/tiles/{z}/{x}/{y}.png");
        // Only the jpg and HEIC files get scripted photos below; the pdf and the folder have none,
        // so no thumbnail can be served for them.
        repository_.attached = {phone};
        repository_.info = {"Pixel 7", "14", 64, false, 51'200'000'000, 128'000'000'000};
        const QDateTime noon(QDate(2024, 5, 14), QTime(12, 30));
        repository_.addFolder("/sdcard", "DCIM");
        repository_.addFile("/sdcard", "holiday.jpg", 3'842'100, noon);
        repository_.addFile("/sdcard", "sunset.HEIC", 2'100'000, noon);
        repository_.addFile("/sdcard", "presentation.pdf", 12'481'200, noon);
        photos_.photos.insert("/sdcard/holiday.jpg", {filled(Qt::red), {}, {}});
        photos_.photos.insert("/sdcard/sunset.HEIC", {filled(Qt::blue), {}, {}});
    }
    // The tile address is removed again so it does not leak into tests that run after this one.
    ~BrowserPhotos() override { qunsetenv("PAVREL_TILE_URL"); }

    // The view model is handed in as the window's required property before the phone is opened.
    // The ASSERT returns early from this void helper, and the test then goes on without a view.
    void show() {
        ASSERT_TRUE(views_.loadDocument(
            document, {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&viewModel_))}}));
        viewModel_.openDevice(phone);
        settle();
    }
    // Waits until the view model stops sorting, then for the layout, so rows and inspector values
    // reflect the latest state before anything is read.
    void settle() {
        ::settle([this] { return viewModel_.isSorting(); });
        views_.waitForLayout();
    }
    // The first fileRow whose name property matches, or null when no such row is currently
    // created.
    QQuickItem* row(const QString& name) const {
        for (QQuickItem* item : views_.findAll("fileRow")) {
            if (item->property("name").toString() == name) {
                return item;
            }
        }
        return nullptr;
    }
    void click(const QString& name) {
        views_.clickItem(row(name));
        settle();
    }
    QString fact(const QString& objectName) const {
        QQuickItem* item = views_.find(objectName);
        return item ? item->findChild<QQuickItem*>("inspectorValue")->property("text").toString()
                    : QStringLiteral("<none>");
    }
    // QStringList::filter matches substrings, so the default "/sdcard/" prefix also counts
    // requests for files in subfolders such as DCIM.
    QStringList thumbnailCalls(const QString& folder = QStringLiteral("/sdcard/")) const {
        return photos_.calls.filter(QStringLiteral("thumbnail ") + folder);
    }
    // Many photos, each thumbnail a colour of its own.
    void addManyPhotos(int count) {
        // Names are zero-padded to four digits, so index 7 becomes IMG_0007.jpg and name order
        // matches index order. Sizes differ by index.
        for (int index = 0; index < count; ++index) {
            const QString name = QStringLiteral("IMG_%1.jpg").arg(index, 4, 10, QLatin1Char('0'));
            repository_.addFile("/sdcard/DCIM", name, 1000 + index);
            photos_.photos.insert("/sdcard/DCIM/" + name, {filled(colourOf(index)), {}, {}});
        }
    }
    // The stored preview is one colour, so its top-left pixel equals the centre pixel that
    // shownThumbnails samples. The name must be relative to /sdcard/.
    QColor expectedColour(const QString& name) const {
        return photos_.photos.value(QStringLiteral("/sdcard/") + name).preview.pixelColor(0, 0);
    }

    FreshPreferences preferences_;
    ScriptedDeviceRepository repository_;
    ScriptedPhotoServices photos_;
    RecordingStatistics statistics_;
    ManualClock clock_;
    DiagnosticLogWatch log_;
    FavoriteLocationsStore favorites_;
    // Built from references to the members declared above it, which are initialised first because
    // members initialise in declaration order; it must stay after them.
    FileBrowserViewModel viewModel_{
        {repository_, statistics_, photos_, photos_, photos_, favorites_, clock_}};
    // Declared last, so it is destroyed first, before the view model it shows.
    QmlViewHarness views_;
};

TEST_F(BrowserPhotos, photoRowsShowThumbnailsWhileTheSettingIsOn) {
    // Holds back the holiday thumbnail so its row can be checked while the load is still pending.
    photos_.gates.close("thumbnail /sdcard/holiday.jpg 160");
    show();
    // While it loads, the row keeps its symbol.
    EXPECT_EQ(shownThumbnails(views_).keys(), QStringList({"sunset.HEIC"}));
    photos_.gates.open("thumbnail /sdcard/holiday.jpg 160");
    settle();
    const QMap<QString, QColor> shown = shownThumbnails(views_);
    EXPECT_EQ(shown.keys(), QStringList({"holiday.jpg", "sunset.HEIC"}));
    EXPECT_EQ(shown.value("holiday.jpg"), QColor(Qt::red));
    EXPECT_EQ(shown.value("sunset.HEIC"), QColor(Qt::blue));
    // Folders and other files are never asked for.
    EXPECT_EQ(thumbnailCalls(), QStringList({"thumbnail /sdcard/holiday.jpg 160",
                                             "thumbnail /sdcard/sunset.HEIC 160"}));
    // The screenshots are taken only once both thumbnails have arrived.
    views_.saveScreenshots("browser", "photos");

    // Turning the setting off hides every thumbnail, even those already loaded.
    photos_.setThumbnailsEnabled(false);
    settle();
    EXPECT_TRUE(shownThumbnails(views_).isEmpty());
    views_.saveScreenshot("browser", "photos-thumbnails-off-en-light");

    // Earlier calls are cleared so the count below shows that both thumbnails are requested again
    // when the setting comes back on.
    photos_.calls.clear();
    photos_.setThumbnailsEnabled(true);
    settle();
    EXPECT_EQ(shownThumbnails(views_).size(), 2);
    EXPECT_EQ(thumbnailCalls().size(), 2);
}

TEST_F(BrowserPhotos, onlyRowsOnScreenLoadAndAReusedRowNeverShowsAnotherFilesThumbnail) {
    addManyPhotos(400);
    show();
    views_.doubleClickItem(row("DCIM"));
    settle();
    auto* list = views_.find("fileList");
    ASSERT_NE(list, nullptr);
    // The number of rows the list created for the visible area; it serves as the bound for every
    // later count.
    const int rowsOnScreen = views_.findAll("fileRow").size();
    // Only the rows that are on screen asked.
    EXPECT_LE(thumbnailCalls("/sdcard/DCIM/").size(), rowsOnScreen);
    // Fewer than 30 of the 400 rows exist, so the list creates rows only for what is on screen.
    EXPECT_LT(rowsOnScreen, 30);

    // Further down, every thumbnail held back: reused rows show symbols, not the images of
    // the rows they showed before.
    for (int index = 0; index < 400; ++index) {
        photos_.gates.close(QStringLiteral("thumbnail /sdcard/DCIM/IMG_%1.jpg 160")
                                .arg(index, 4, 10, QLatin1Char('0')));
    }
    // Each jump scrolls far enough that the rows are reused for other files whose loads are all
    // held back.
    for (const double position : {900.0, 1800.0, 2700.0}) {
        list->setProperty("contentY", position);
        settle();
        EXPECT_TRUE(shownThumbnails(views_).isEmpty()) << position;
    }

    // Rows that left the screen stopped waiting: their loads were cancelled.
    int waiting = 0;
    for (int index = 0; index < 400; ++index) {
        const QString key = QStringLiteral("thumbnail /sdcard/DCIM/IMG_%1.jpg 160")
                                .arg(index, 4, 10, QLatin1Char('0'));
        if (photos_.gates.isWaiting(key)) {
            ++waiting;
        }
    }
    // At least one load is still waiting, namely those of the rows now on screen, and at most one
    // more than a screenful.
    EXPECT_GT(waiting, 0);
    EXPECT_LE(waiting, rowsOnScreen + 1);

    // Leaving the folder cancels what its rows still wait for.
    auto waitingCount = [this] {
        int count = 0;
        for (int index = 0; index < 400; ++index) {
            count += photos_.gates.isWaiting(QStringLiteral("thumbnail /sdcard/DCIM/IMG_%1.jpg 160")
                                                 .arg(index, 4, 10, QLatin1Char('0')));
        }
        return count;
    };
    // Going up a level leaves the DCIM rows behind, and every load they were still waiting for
    // must be cancelled.
    viewModel_.navigateUp();
    settle();
    EXPECT_EQ(waitingCount(), 0);
    views_.doubleClickItem(row("DCIM"));
    settle();
    // The list is looked up again after re-entering the folder rather than reusing the earlier
    // pointer.
    list = views_.find("fileList");
    list->setProperty("contentY", 2700.0);
    settle();

    // Once let through, each row shows its own file's image.
    for (int index = 0; index < 400; ++index) {
        photos_.gates.open(QStringLiteral("thumbnail /sdcard/DCIM/IMG_%1.jpg 160")
                               .arg(index, 4, 10, QLatin1Char('0')));
    }
    settle();
    for (const double position : {2650.0, 1200.0, 0.0}) {
        list->setProperty("contentY", position);
        settle();
        const QMap<QString, QColor> shown = shownThumbnails(views_);
        // A tolerance of two rows below a full screen is allowed; every row that does show a
        // thumbnail must show the colour of its own file.
        EXPECT_GE(shown.size(), rowsOnScreen - 2) << position;
        for (auto entry = shown.begin(); entry != shown.end(); ++entry) {
            EXPECT_EQ(entry.value(), expectedColour("DCIM/" + entry.key()))
                << entry.key().toStdString();
        }
    }
}

TEST_F(BrowserPhotos, inspectorShowsThePhotoItsPropertiesAndThePlaceOnceFound) {
    const QVariantMap metadata{
        {"pixelWidth", 4032},
        {"pixelHeight", 3024},
        {"cameraMake", "Canon"},
        {"cameraModel", "Canon EOS R5"},
        {"lensModel", "RF 24-70mm F2.8"},
        {"capturedAt", "2024:05:14 12:30:05"},
        {"aperture", 2.8},
        {"exposureTime", 0.008},
        {"iso", 400},
        {"focalLength", 50},
        {"profileName", "Display P3"},
        {"depth", 8},
        {"location", QVariantMap{{"latitude", 55.75}, {"longitude", 37.62}, {"altitude", 12.4}}}};
    // The 400×300 preview is 4:3, which gives the 200-wide fit checked below. The place lookup is
    // held back so the resolving state can be seen.
    photos_.photos["/sdcard/holiday.jpg"] = {
        filled(Qt::red, {400, 300}), PhotoPosition{55.75, 37.62, 12.4, std::nullopt}, metadata};
    photos_.placeName = "Moscow, Russia";
    photos_.gates.close("place 55.75,37.62");
    show();
    // The details panel is opened before the row is clicked, so the inspector shows the clicked
    // photo.
    views_.click("detailsButton");
    click("holiday.jpg");

    QQuickItem* preview = views_.find("inspectorPreview");
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(
        preview->property("contentItem").value<QQuickItem*>()->property("hasImage").toBool());
    // Fitted within 238 × 150: a 4:3 photo is 200 wide.
    EXPECT_DOUBLE_EQ(preview->height(), 150);
    EXPECT_DOUBLE_EQ(preview->width(), 200);

    // Integer metadata still goes through the same formatting: focal length 50 reads as 50.0 mm
    // and altitude 12.4 rounds to 12 m.
    const std::vector<std::pair<const char*, const char*>> english{
        {"photo-dimensions", "4032 × 3024 px"},
        {"photo-aspectRatio", "4:3"},
        {"photo-camera", "Canon EOS R5"},
        {"photo-lens", "RF 24-70mm F2.8"},
        {"photo-aperture", "f/2.8"},
        {"photo-exposure", "1/125 s"},
        {"photo-iso", "400"},
        {"photo-focalLength", "50.0 mm"},
        {"photo-colorProfile", "Display P3"},
        {"photo-colorDepth", "8 bit"},
        {"photo-altitude", "12 m"}};
    for (const auto& [name, text] : english) {
        EXPECT_EQ(fact(name), QString::fromUtf8(text)) << name;
    }
    EXPECT_EQ(fact("photo-dateTaken"),
              formatAbbreviatedDateTime(QDateTime(QDate(2024, 5, 14), QTime(12, 30, 5))));
    // The coordinates are always shown, even while the place name is still pending.
    EXPECT_EQ(views_.text("photoCoordinatesText"), "55.750000, 37.620000");
    // While the lookup waits, a resolving indicator stands in for the place row, which is absent.
    EXPECT_NE(views_.find("photoPlaceResolving"), nullptr);
    EXPECT_EQ(views_.find("photo-place"), nullptr);
    QQuickItem* scroll = views_.find("inspectorScroll");
    // Scrolls so the last rows of the inspector are on screen for the screenshots.
    const auto scrollToTheEnd = [scroll] {
        scroll->setProperty("contentY",
                            scroll->property("contentHeight").toDouble() - scroll->height());
    };
    scrollToTheEnd();
    views_.saveScreenshot("browser", "inspector-photo-finding-place-en-light");
    scroll->setProperty("contentY", 0);

    // Releasing the lookup replaces the indicator with a place row holding the returned name.
    photos_.gates.open("place 55.75,37.62");
    settle();
    EXPECT_EQ(views_.find("photoPlaceResolving"), nullptr);
    EXPECT_EQ(fact("photo-place"), "Moscow, Russia");
    views_.saveScreenshots("browser", "inspector-photo");
    scrollToTheEnd();
    views_.saveScreenshots("browser", "inspector-photo-facts");

    // Switching the language updates both the value and the label in place without reselecting the
    // photo. English is restored afterwards because the language manager is shared with every
    // other test.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    settle();
    EXPECT_EQ(fact("photo-colorDepth"), "8 бит");
    EXPECT_EQ(views_.find("photo-colorDepth")->property("label").toString(), "Глубина цвета");
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
}

// Only a location is in the metadata, so no dimensions row appears, and the place row shows its
// could-not-determine text while the coordinates are still offered.
TEST_F(BrowserPhotos, aPlaceThatCannotBeFoundStillOffersTheMap) {
    photos_.photos["/sdcard/holiday.jpg"].location =
        PhotoPosition{-33.8568, 151.2153, std::nullopt, std::nullopt};
    photos_.photos["/sdcard/holiday.jpg"].metadata =
        QVariantMap{{"location", QVariantMap{{"latitude", -33.8568}, {"longitude", 151.2153}}}};
    show();
    views_.click("detailsButton");
    click("holiday.jpg");
    EXPECT_EQ(fact("photo-place"), "Could not determine");
    EXPECT_EQ(views_.text("photoCoordinatesText"), "-33.856800, 151.215300");
    EXPECT_EQ(fact("photo-dimensions"), "<none>");
}

TEST_F(BrowserPhotos, theInspectorOpensThePreviewAndTheMap) {
    photos_.photos["/sdcard/holiday.jpg"].location =
        PhotoPosition{55.75, 37.62, std::nullopt, std::nullopt};
    photos_.photos["/sdcard/holiday.jpg"].metadata =
        QVariantMap{{"location", QVariantMap{{"latitude", 55.75}, {"longitude", 37.62}}}};
    photos_.placeName = "Moscow";
    show();
    views_.click("detailsButton");
    click("holiday.jpg");

    // Clicking the inspector image sets the previewed photo on the view model and opens the
    // preview window.
    ASSERT_TRUE(views_.click("inspectorPreview"));
    settle();
    ASSERT_TRUE(viewModel_.previewedPhoto());
    EXPECT_EQ(viewModel_.previewedPhoto()->path, "/sdcard/holiday.jpg");
    EXPECT_NE(windowTitled("Photo preview"), nullptr);
    viewModel_.closePhotoPreview();
    settle();
    // The preview window is deleted from the event loop once it has closed.
    EXPECT_TRUE(QTest::qWaitFor([this] { return windowTitled("Photo preview") == nullptr; }));
    EXPECT_EQ(windowTitled("Photo preview"), nullptr);

    // Opening a photo row opens the same preview.
    views_.doubleClickItem(row("sunset.HEIC"));
    settle();
    EXPECT_NE(windowTitled("Photo preview"), nullptr);
    viewModel_.closePhotoPreview();
    settle();

    click("holiday.jpg");
    // Clicking the coordinates opens the map window, which carries the file name, the resolved
    // place name and the position, and records exactly one photo_map statistics event.
    ASSERT_TRUE(views_.click("photoCoordinates"));
    settle();
    QWindow* map = windowTitled("Photo location on map");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->property("fileName").toString(), "holiday.jpg");
    EXPECT_EQ(map->property("placeName").toString(), "Moscow");
    EXPECT_DOUBLE_EQ(map->property("latitude").toDouble(), 55.75);
    EXPECT_EQ(statistics_.events.filter("photo_map").size(), 1);
}

// A phone, a file name or a photo may carry markup: it is shown as written, and an image in
// it never makes the window ask for that address.
TEST_F(BrowserPhotos, markupFromThePhoneAndThePhotoIsShownAsWrittenAndFetchesNothing) {
    LoopbackHTTPServer server;
    // Each field gets an image tag pointing to its own path on the local server, so a request to
    // that path would show which field was drawn as markup.
    const auto beacon = [&](const char* field) {
        return QStringLiteral("<img src=\"%1\">")
            .arg(server.url(QStringLiteral("/") + field).toString());
    };
    const AndroidDevice markedPhone{"R58M777", "<b>Pixel</b> " + beacon("name"),
                                    AndroidDevice::State::connected, ConnectionMethod::usb};
    repository_.attached = {markedPhone};
    repository_.info = {"<i>Pixel</i> " + beacon("model"),
                        "14 " + beacon("release"),
                        64,
                        false,
                        51'200'000'000,
                        128'000'000'000};
    repository_.addFolder("/sdcard", "<b>bold");
    repository_.addFile("/sdcard/<b>bold", "<b>bold.txt", 120);
    repository_.addFile("/sdcard/<b>bold", "<i>photo.jpg", 2'000'000);
    const QVariantMap metadata{
        {"cameraMake", "<b>Make</b> " + beacon("make")},
        {"cameraModel", "<b>Model</b> " + beacon("camera-model")},
        {"lensModel", "<b>Lens</b> " + beacon("lens")},
        {"profileName", "<b>Profile</b> " + beacon("profile")},
        {"location", QVariantMap{{"latitude", 55.75}, {"longitude", 37.62}}}};
    photos_.photos["/sdcard/<b>bold/<i>photo.jpg"] = {
        filled(Qt::red), PhotoPosition{55.75, 37.62, std::nullopt, std::nullopt}, metadata};
    photos_.placeName = "<b>Place</b> " + beacon("place");
    // The delete command fails with an error text that itself holds markup, so the error alert can
    // be checked too.
    repository_.fail("deleteItem /sdcard/<b>bold/<b>bold.txt",
                     DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::other,
                                                          "rm: '<b>bold.txt': Input/output error " +
                                                              beacon("error")));

    // The document is loaded and the marked phone opened directly, because show() opens the plain
    // phone.
    ASSERT_TRUE(views_.loadDocument(
        document, {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&viewModel_))}}));
    viewModel_.openDevice(markedPhone);
    settle();
    views_.doubleClickItem(row("<b>bold"));
    settle();
    views_.click("detailsButton");
    click("<i>photo.jpg");
    ASSERT_TRUE(views_.find("photo-place"));

    // Where each kind of data is shown: the needle is what only that data holds.
    const std::pair<const char*, QString> shown[] = {
        {"device name", "<b>Pixel</b>"},
        {"model", "<i>Pixel</i>"},
        {"Android release", beacon("release")},
        {"path", "/sdcard/<b>bold"},
        {"file names", "<i>photo.jpg"},
        {"camera", "<b>Model</b>"},
        {"lens", "<b>Lens</b>"},
        {"colour profile", "<b>Profile</b>"},
        {"place", "<b>Place</b>"},
    };
    // Every text item holding the needle must exist and draw it literally. A field rendered as
    // rich text in any item fails here with that item's object name.
    const auto expectShownAsWritten = [&](const char* what, const QString& needle) {
        const QList<QQuickItem*> texts = views_.textsHolding(needle);
        EXPECT_FALSE(texts.isEmpty()) << what << " is not shown";
        for (QQuickItem* text : texts) {
            EXPECT_TRUE(QmlViewHarness::drawsTextAsWritten(text))
                << what << " drawn as markup in " << text->objectName().toStdString();
        }
    };
    for (const auto& [what, needle] : shown) {
        expectShownAsWritten(what, needle);
    }
    views_.saveScreenshots("browser", "markup-as-written");

    // Selecting the marked text file, deleting it and confirming leads to the scripted failure and
    // its error alert, which is dismissed again with Return.
    click("<b>bold.txt");
    expectShownAsWritten("file name in the inspector", "<b>bold.txt");
    views_.key(Qt::Key_Delete);
    ASSERT_TRUE(views_.waitFor("deleteAlert"));
    views_.key(Qt::Key_Return);
    settle();
    ASSERT_TRUE(views_.waitFor("errorAlert"));
    expectShownAsWritten("error text", "Input/output error");
    views_.saveScreenshots("browser", "markup-error-as-written");
    views_.key(Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return views_.find("errorAlert") == nullptr; }));

    // A local file with a marked name is uploaded while the upload is held back, so the progress
    // view stays up long enough to be checked.
    QTemporaryDir computer;
    QFile upload(computer.filePath("<b>up.txt"));
    ASSERT_TRUE(upload.open(QIODevice::WriteOnly));
    upload.write("up");
    upload.close();
    repository_.gates.close("upload /sdcard/<b>bold/<b>up.txt");
    viewModel_.upload({QUrl::fromLocalFile(upload.fileName())});
    settle();
    ASSERT_TRUE(views_.waitFor("transferTitle"));
    expectShownAsWritten("item being copied", "<b>up.txt");
    views_.saveScreenshots("browser", "markup-progress-as-written");
    repository_.gates.open("upload /sdcard/<b>bold/<b>up.txt");
    settle();

    // An image that markup would show is asked for as soon as it is laid out, so before one
    // the engine is asked for now.
    ASSERT_TRUE(views_.fetchImage(server.url(QStringLiteral("/after"))));
    // Exactly one request, and that one for /after, shows that none of the beacon addresses was
    // ever requested.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().constFirst().path, "/after");
    EXPECT_EQ(server.requests().size(), 1);
}

} // namespace
