// The photo preview and map windows offscreen: what they show, zooming and panning the photo,
// the map centred on the position with its marker and tiles fetched from a loopback tile
// server, "Open in Maps", and closing with Escape or the close button.
#include "LoopbackHTTPServer.h"
#include "OpenedWebPages.h"
#include "PhotoViewSupport.h"
#include "photo/MapTiles.h"
#include "photo/MapViewport.h"
#include "photo/MapsHandOff.h"
#include "photo/PhotoImageView.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QStyleHints>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Registers the two QML plugins statically, so the Pavrel modules imported by the inline QML
// documents can be found without a plugin search. PhotoViewEngine loads each document into a
// QQuickWindow, and findItem looks items up by objectName, so the tests can read their geometry
// and properties and aim QTest input at them. The map fixture points PAVREL_TILE_URL at the
// loopback server before any window loads. It then uses its own MapViewport to work out which tile
// paths the window should request, and registers an answer for each. The shared pinch helper
// returns the pinch handler's own scale, so zoom expectations are built from what the handler
// measured rather than from finger distances.
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_PhotoPlugin)

namespace {

// Builds a 1200 by 800 picture, a 3:2 aspect, with a gradient and two shapes, so the preview and
// its screenshots have real content to fit and zoom.
QImage samplePhoto() {
    QImage image(1200, 800, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor("#6fa8dc"));
    sky.setColorAt(1, QColor("#f6d7a7"));
    painter.fillRect(image.rect(), sky);
    painter.setBrush(QColor("#3b6e3b"));
    painter.setPen(Qt::NoPen);
    // Centred 100 pixels below the bottom edge with a vertical radius of 400, so only its upper
    // part, from y 500 down, lands on the image.
    painter.drawEllipse(QPointF(300, 900), 700, 400);
    painter.setBrush(QColor("#ffd966"));
    painter.drawEllipse(QPointF(900, 200), 90, 90);
    return image;
}

// closeCount counts closeRequested emissions, so a test can see whether and when a close was asked
// for; the long file name puts a title longer than usual into the window.
const QByteArray previewDocument = R"(
import QtQuick
import Pavrel.Photo
PhotoPreviewWindow {
    property int closeCount: 0
    fileName: "IMG_20240612_184455 with a rather long name.jpg"
    onCloseRequested: closeCount++
}
)";

class PhotoPreview : public testing::Test {
protected:
    // A failed ASSERT here stops the test body from running, so every test can rely on the window,
    // the image item and a finished fade.
    void SetUp() override {
        window_ = views_.load(previewDocument);
        ASSERT_TRUE(window_);
        // qobject_cast gives null when the item is not a PhotoImageView, which the next assertion
        // catches.
        photo_ = qobject_cast<PhotoImageView*>(findItem(window_, "previewImage"));
        ASSERT_TRUE(photo_);
        // The opening fade scales the photo's area; gestures are measured once it is done.
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return findItem(window_, "previewBackdrop")->opacity() == 1; }));
    }
    // Reads the QML property declared in the document; it counts close requests, not closed
    // windows.
    int closeCount() const { return window_->property("closeCount").toInt(); }

    PhotoViewEngine views_;
    QQuickWindow* window_ = nullptr;
    PhotoImageView* photo_ = nullptr;
};

// Walks the states in order: loading with no image, an image that arrives while still loading,
// loading done, and finally the image taken away again.
TEST_F(PhotoPreview, showsWhatIsLoadingUntilThePhotoArrives) {
    window_->setProperty("isLoading", true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return findItem(window_, "loadingPhoto")->isVisible(); }));
    saveScreenshots(window_, "preview-loading");

    window_->setProperty("image", samplePhoto());
    EXPECT_TRUE(photo_->hasImage());
    EXPECT_FALSE(findItem(window_, "loadingPhoto")->isVisible());
    EXPECT_TRUE(findItem(window_, "loadingFullSize")->isVisible());
    saveScreenshots(window_, "preview-loading-full-size");

    window_->setProperty("isLoading", false);
    EXPECT_FALSE(findItem(window_, "loadingFullSize")->isVisible());
    saveScreenshots(window_, "preview");

    // An empty QImage after a photo must show photoUnavailable rather than a loading hint, because
    // isLoading is already false at this point.
    window_->setProperty("image", QImage());
    EXPECT_TRUE(findItem(window_, "photoUnavailable")->isVisible());
    saveScreenshots(window_, "preview-unavailable");
}

TEST_F(PhotoPreview, zoomStopsAtSixTimesAndADoubleClickResetsIt) {
    window_->setProperty("image", samplePhoto());
    // The rectangle at zoom 1 is the reference for both the check that nothing moves and the width
    // at six times.
    const QRectF fitted = photo_->imageRect();
    // At zoom 1 a drag moves nothing.
    QQuickItem* gestures = findItem(window_, "previewGestures");
    const QPoint middle =
        gestures->mapToScene(QPointF(gestures->width() / 2, gestures->height() / 2)).toPoint();
    // A press, move and release at zoom 1; the image rectangle must stay exactly the fitted one.
    QTest::mousePress(window_, Qt::LeftButton, {}, middle);
    QTest::mouseMove(window_, middle + QPoint(60, 40));
    QTest::mouseRelease(window_, Qt::LeftButton, {}, middle + QPoint(60, 40));
    EXPECT_EQ(photo_->imageRect(), fitted);

    // Twelve Ctrl+= presses must end at the cap of 6 and not beyond it; the image width is then
    // six times the fitted width.
    for (int step = 0; step < 12; ++step) {
        QTest::keyClick(window_, Qt::Key_Equal, Qt::ControlModifier);
    }
    EXPECT_DOUBLE_EQ(photo_->zoom(), 6);
    EXPECT_NEAR(photo_->imageRect().width(), fitted.width() * 6, 1e-6);

    // Zoomed, a drag moves the photo by the pointer's way.
    QTest::mousePress(window_, Qt::LeftButton, {}, middle);
    // Two moves let the handler see the drag begin before it reaches the end point; the offset
    // must equal the whole travel of 60 by 40 pixels.
    QTest::mouseMove(window_, middle + QPoint(30, 10));
    QTest::mouseMove(window_, middle + QPoint(60, 40));
    QTest::mouseRelease(window_, Qt::LeftButton, {}, middle + QPoint(60, 40));
    EXPECT_EQ(photo_->offset(), QPointF(60, 40));

    // Twenty Ctrl+- presses, more than the twelve used to zoom in, must clamp the zoom at 1.
    for (int step = 0; step < 20; ++step) {
        QTest::keyClick(window_, Qt::Key_Minus, Qt::ControlModifier);
    }
    EXPECT_DOUBLE_EQ(photo_->zoom(), 1);
    // Back at 1 the photo is centred again.
    EXPECT_EQ(photo_->offset(), QPointF(0, 0));

    // One step in, then a double-click; the reset is polled with qWaitFor instead of being read
    // once, so it need not happen at once.
    QTest::keyClick(window_, Qt::Key_Equal, Qt::ControlModifier);
    QTest::mouseDClick(window_, Qt::LeftButton, {}, middle);
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return photo_->zoom() == 1 && photo_->offset() == QPointF(); }));
}

// Two fingers on a touch screen moving apart (or together) from `from` to `to` pixels, level
// around `centre`, in small steps as a hand does. Gives the window's pinch handler's own
// measure of this gesture, its active scale when the fingers lift.
double pinch(QQuickWindow* window, QPointF centre, double from, double to) {
    // The touch device is created on the first call and kept by the static for every later pinch
    // in the run.
    static QPointingDevice* const touchScreen = QTest::createTouchDevice();
    // Puts a finger at half the distance left (side -1) or right (side 1) of the centre, on the
    // same row; for example, a distance of 120 gives x offsets of -60 and +60.
    const auto finger = [&](double distance, int side) {
        return (centre + QPointF(side * distance / 2, 0)).toPoint();
    };
    QTest::touchEvent(window, touchScreen).press(0, finger(from, -1)).press(1, finger(from, 1));
    // The fingers move in twenty equal steps; going from 120 to 200, they spread 4 pixels further
    // apart per step.
    constexpr int steps = 20;
    for (int step = 1; step <= steps; ++step) {
        const double distance = from + (to - from) * step / steps;
        QTest::touchEvent(window, touchScreen)
            .move(0, finger(distance, -1))
            .move(1, finger(distance, 1));
    }
    QTest::touchEvent(window, touchScreen).release(0, finger(to, -1)).release(1, finger(to, 1));
    // Two pinches in quick succession would also be a double tap.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    // Only the first pinch handler found by class name is read, so a window with several reports
    // whichever comes first in findChildren order.
    for (QObject* child : window->findChildren<QObject*>()) {
        if (child->inherits("QQuickPinchHandler")) {
            return child->property("activeScale").toDouble();
        }
    }
    // Without a handler the test fails, but 1 is still returned as a neutral factor, so callers'
    // products and log2 stay finite.
    ADD_FAILURE() << "no pinch handler";
    return 1;
}

// expected multiplies each pinch's own scale onto the zoom so far, so the test fails if a pinch
// starts again from 1: scales of 1.5 and 1.5 must give 2.25, not 1.5.
TEST_F(PhotoPreview, eachPinchZoomsFromWhereThePreviousOneLeftTheZoom) {
    window_->setProperty("image", samplePhoto());
    QQuickItem* gestures = findItem(window_, "previewGestures");
    const QPointF middle =
        gestures->mapToScene(QPointF(gestures->width() / 2, gestures->height() / 2));
    double expected = 1;
    for (const auto& [from, to] :
         std::vector<std::pair<double, double>>{{120, 200}, {120, 200}, {200, 120}}) {
        expected *= pinch(window_, middle, from, to);
        EXPECT_NEAR(photo_->zoom(), expected, 1e-3) << from << " → " << to;
    }
    EXPECT_GT(expected, 1.05) << "the pinches zoomed";
}

TEST_F(PhotoPreview, escapeClosesAtOnceAndTheCloseButtonAfterTheFade) {
    QTest::keyClick(window_, Qt::Key_Escape);
    EXPECT_EQ(closeCount(), 1);
    // Other keys pass on and close nothing.
    QTest::keyClick(window_, Qt::Key_Space);
    QTest::keyClick(window_, Qt::Key_A);
    EXPECT_EQ(closeCount(), 1);

    QQuickItem* close = findItem(window_, "previewCloseButton");
    ASSERT_TRUE(close);
    QTest::mouseClick(
        window_, Qt::LeftButton, {},
        close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
    // Right after the click the count has not moved: the button closes only after the fade, so an
    // immediate close fails this line.
    EXPECT_EQ(closeCount(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return closeCount() == 2; }));
}

// The presenter is driven only through the view model's properties; after Escape, previewedPhoto
// must be cleared, which the stub does only in closePhotoPreview.
TEST(PhotoPreviewPresenter, opensWithThePreviewedPhotoAndEscapeEndsThePreview) {
    PhotoViewEngine views;
    QQuickWindow* host = views.load(R"(
import QtQuick
import Pavrel.Photo
Window {
    property alias browser: browser
    QtObject {
        id: browser
        property var previewedPhoto: null
        property var photoPreviewImage
        property bool isLoadingPhotoPreview: false
        function closePhotoPreview() { previewedPhoto = null }
    }
    PhotoPreviewPresenter {
        objectName: "presenter"
        viewModel: browser
        fileName: "IMG_0001.jpg"
    }
}
)");
    ASSERT_TRUE(host);
    QObject* browser = host->property("browser").value<QObject*>();
    // Every visible top-level window other than the host counts as a preview window.
    auto previewWindows = [&] {
        QList<QQuickWindow*> windows;
        for (QWindow* window : QGuiApplication::topLevelWindows()) {
            if (window != host && window->isVisible()) {
                windows.append(qobject_cast<QQuickWindow*>(window));
            }
        }
        return windows;
    };
    EXPECT_TRUE(previewWindows().isEmpty());

    // The image is set first, then previewedPhoto, whose change is what the preview window is then
    // awaited for.
    browser->setProperty("photoPreviewImage", samplePhoto());
    browser->setProperty("previewedPhoto", QStringLiteral("/sdcard/DCIM/IMG_0001.jpg"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewWindows().size() == 1; }));
    QQuickWindow* preview = previewWindows().first();
    EXPECT_TRUE(preview->flags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(preview->flags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(findItem(preview, "previewFileName")->property("text").toString(), "IMG_0001.jpg");
    // Another photo replaces the first in the same window.
    browser->setProperty("previewedPhoto", QStringLiteral("/sdcard/DCIM/IMG_0002.jpg"));
    // Checked without waiting: the new path must reuse the open window, not add a second one.
    EXPECT_EQ(previewWindows().size(), 1);

    // Offscreen, the window that asked last keeps the focus; a desktop gives it to the preview.
    preview->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == preview; }));
    QTest::keyClick(preview, Qt::Key_Escape);
    // Passes when previewedPhoto is either invalid or null, so either way of clearing it counts.
    EXPECT_FALSE(browser->property("previewedPhoto").isValid() &&
                 !browser->property("previewedPhoto").isNull());
    EXPECT_TRUE(QTest::qWaitFor([&] { return previewWindows().isEmpty(); }));
}

// Tiles for the map: a light square with its own address written on it.
QByteArray tileImage(const QByteArray& path) {
    // The border is drawn at 255 because a one-pixel pen on drawRect covers the width plus one, so
    // it fills exactly the 256 pixels.
    QImage tile(256, 256, QImage::Format_RGB32);
    tile.fill(QColor("#eae6df"));
    QPainter painter(&tile);
    painter.setPen(QColor("#c9c2b6"));
    painter.drawRect(0, 0, 255, 255);
    painter.setPen(QColor("#8a8174"));
    painter.drawText(tile.rect(), Qt::AlignCenter, QString::fromLatin1(path));
    painter.end();
    // Encoded as PNG in memory, to match the image/png Content-Type the fixture answers with.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    tile.save(&buffer, "PNG");
    return png;
}

class PhotoLocationMap : public testing::Test {
protected:
    // The window is loaded at this size, and SetUp subtracts the card margins from it; both must
    // agree for the requested tiles to match the answered ones.
    static constexpr QSize windowSize{1200, 800};

    void SetUp() override {
        // Set before any window loads, so the map reads the loopback address; {z}, {x} and {y} are
        // filled in per tile, and TearDown removes the variable again.
        qputenv("PAVREL_TILE_URL", server_.url().toString().toUtf8() + "/tiles/{z}/{x}/{y}.png");
        // The tiles the map will ask for, computed for its card: the window less the margins.
        MapViewport expected;
        // 40 and 84 are the margins around the map card, so the view here is 1160 by 716; the
        // resize test checks the same 40 through the map's width.
        expected.setViewWidth(windowSize.width() - 40);
        expected.setViewHeight(windowSize.height() - 84);
        // The precomputed tile list matches the window's requests only if this view size and
        // region equal what the window uses.
        expected.showRegion(latitude, longitude, 0.02, 0.02);
        for (const QVariant& tile : expected.tiles()) {
            // Only the URL path is kept, because that is what the server matches answers on and
            // records requests by.
            const QByteArray path = tile.toMap().value("source").toUrl().path().toLatin1();
            expectedTiles_.append(path);
            // Each expected tile gets a 200 answer with a PNG and a max-age of 86400 seconds, one
            // day, so the client is allowed to cache it.
            server_.respond(path,
                            {200,
                             tileImage(path),
                             {{"Content-Type", "image/png"}, {"Cache-Control", "max-age=86400"}}});
        }
    }
    void TearDown() override { qunsetenv("PAVREL_TILE_URL"); }

    // placeName is pasted into the document as raw QML, so callers pass a literal: undefined, a
    // quoted string, or a pair of quotes for an empty name.
    QQuickWindow* load(const QByteArray& placeName) {
        return views_.load(R"(
import QtQuick
import Pavrel.Photo
PhotoLocationMapWindow {
    property int closeCount: 0
    latitude: 55.75
    longitude: 37.62
    fileName: "IMG_20240501_120000.jpg"
    placeName: )" + placeName + R"(
    onCloseRequested: closeCount++
}
)",
                           windowSize);
    }

    // Must equal the latitude and longitude written into the QML document, because the expected
    // tiles, the coordinates text and the geo addresses are all built from these constants.
    static constexpr double latitude = 55.75;
    static constexpr double longitude = 37.62;
    LoopbackHTTPServer server_;
    QList<QByteArray> expectedTiles_;
    PhotoViewEngine views_;
};

TEST_F(PhotoLocationMap, centresTheMarkerAndFetchesTilesAsPavrelIntoTheCache) {
    QQuickWindow* window = load("undefined");
    ASSERT_TRUE(window);
    auto requested = [&] {
        QList<QByteArray> paths;
        for (const RecordedHTTPRequest& request : server_.requests()) {
            paths.append(request.path);
        }
        return paths;
    };
    // Waits until every precomputed path has been requested, with extra requests allowed; on
    // failure the message lists what was asked for.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return std::all_of(expectedTiles_.begin(), expectedTiles_.end(),
                           [&](const QByteArray& path) { return requested().contains(path); });
    })) << requested().join(' ').toStdString();
    for (const RecordedHTTPRequest& request : server_.requests()) {
        // Every recorded request, not only the expected tiles, must carry a user agent that begins
        // with Pavrel/; the header is looked up by its lower-case name.
        EXPECT_TRUE(request.headers.value("user-agent").startsWith("Pavrel/"))
            << request.headers.value("user-agent").toStdString();
    }
    // The tiles are kept on disk for the next time.
    EXPECT_TRUE(QTest::qWaitFor([] {
        // Passes as soon as the cache directory holds any subdirectory; its layout is not checked
        // beyond that.
        return !QDir(mapTileCacheDirectory())
                    .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                    .isEmpty();
    }));

    QQuickItem* map = findItem(window, "photoMap");
    QQuickItem* marker = findItem(window, "mapMarker");
    ASSERT_TRUE(map && marker);
    // The marker's own x and y are compared with half the map's size, within half a pixel.
    EXPECT_NEAR(marker->x(), map->width() / 2, 0.5);
    EXPECT_NEAR(marker->y(), map->height() / 2, 0.5);
    EXPECT_EQ(findItem(window, "mapMarkerTitle")->property("text").toString(), "Photo location");
    // With placeName undefined, the title falls back to the generic text and the separate name
    // line is hidden.
    EXPECT_FALSE(findItem(window, "mapPlaceName")->isVisible());
    // Coordinates show six decimals, so 55.75 reads as 55.750000.
    EXPECT_EQ(findItem(window, "mapCoordinates")->property("text").toString(),
              "55.750000, 37.620000");
    EXPECT_TRUE(
        findItem(window, "mapAttribution")->property("text").toString().contains("OpenStreetMap"));
    saveScreenshots(window, "map-without-place");
}

TEST_F(PhotoLocationMap, eachPinchZoomsTheMapFromWhereThePreviousOneLeftIt) {
    QQuickWindow* window = load("undefined");
    ASSERT_TRUE(window);
    QQuickItem* map = findItem(window, "photoMap");
    auto* viewport = map->property("viewport").value<MapViewport*>();
    ASSERT_TRUE(viewport);
    const QPointF middle = map->mapToScene(QPointF(map->width() / 2, map->height() / 2));
    // Map zoom is a level, not a factor: each pinch adds log2 of its scale, so a scale of 2 adds
    // one level and a scale of 0.5 takes one away.
    double expected = viewport->zoom();
    for (const auto& [from, to] :
         std::vector<std::pair<double, double>>{{120, 240}, {120, 240}, {240, 120}}) {
        // A zoom level doubles the scale.
        expected += std::log2(pinch(window, middle, from, to));
        EXPECT_NEAR(viewport->zoom(), expected, 1e-3) << from << " → " << to;
    }
}

TEST_F(PhotoLocationMap, aNewWindowSizeKeepsWhereTheUserMovedTheMap) {
    QQuickWindow* window = load("undefined");
    ASSERT_TRUE(window);
    QQuickItem* map = findItem(window, "photoMap");
    auto* viewport = map->property("viewport").value<MapViewport*>();
    ASSERT_TRUE(viewport);
    QQuickItem* marker = findItem(window, "mapMarker");

    // Before the user moves it, the map keeps the marker in the middle at any size.
    window->resize(1000, 700);
    // Waiting for the new width confirms that the layout caught up; the margin is the same 40
    // pixels as in SetUp.
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->width() == 1000 - 40; }));
    EXPECT_NEAR(marker->x(), map->width() / 2, 0.5);
    EXPECT_NEAR(marker->y(), map->height() / 2, 0.5);

    const QPoint middle = map->mapToScene(QPointF(map->width() / 2, map->height() / 2)).toPoint();
    QTest::mousePress(window, Qt::LeftButton, {}, middle);
    // Ten moves of 15 by 8 pixels each, 150 by 80 in all, made in small steps.
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(window, middle + QPoint(15 * step, 8 * step));
    }
    QTest::mouseRelease(window, Qt::LeftButton, {}, middle + QPoint(150, 80));
    const double zoom = viewport->zoom();
    const double centreLatitude = viewport->centerLatitude();
    const double centreLongitude = viewport->centerLongitude();
    // The longitude must move by more than 1e-4 degrees, so the later equality checks concern a
    // moved map and not the initial centre.
    ASSERT_GT(std::abs(centreLongitude - longitude), 1e-4) << "the drag moved the map";

    // Resizing back must keep the zoom and the centre exactly, not fit the region around the photo
    // again.
    window->resize(1200, 800);
    ASSERT_TRUE(QTest::qWaitFor([&] { return map->width() == 1200 - 40; }));
    EXPECT_DOUBLE_EQ(viewport->zoom(), zoom);
    EXPECT_DOUBLE_EQ(viewport->centerLatitude(), centreLatitude);
    EXPECT_DOUBLE_EQ(viewport->centerLongitude(), centreLongitude);
}

TEST_F(PhotoLocationMap, openInMapsLeavesTheWindowFreeWhileTheDesktopThinks) {
    QQuickWindow* window = load("\"Red Square, Moscow\"");
    ASSERT_TRUE(window);
    // true registers a handler for geo addresses, so Open in Maps is expected to go to it rather
    // than to the browser.
    registerGeoHandler(true);
    OpenedGeoAddresses maps;
    OpenedWebPages browser;
    // slowDesktop holds back the desktop's answer until release() is called; until then nothing
    // reaches maps.
    HeldMimeQuery slowDesktop;
    QQuickItem* button = findItem(window, "openInMapsButton");
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint());
    EXPECT_TRUE(maps.urls.isEmpty()) << "the click came back before the desktop answered";
    // The window still answers: Escape closes it meanwhile.
    QTest::keyClick(window, Qt::Key_Escape);
    // Escape is counted while the hand-off is still pending, so the click returned without waiting
    // for the desktop.
    EXPECT_EQ(window->property("closeCount").toInt(), 1);

    slowDesktop.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return maps.urls.size() == 1; }));
    // The hand-off still completes after the close request, carrying the place name, and nothing
    // goes to the browser.
    EXPECT_EQ(maps.urls.first(), geoAddress(latitude, longitude, "Red Square, Moscow"));
    EXPECT_TRUE(browser.urls().isEmpty());
}

// placeName is QML source text; expectedName is the name the addresses carry: the file name when
// no place is given, otherwise the place, even when it is empty.
struct OpenInMapsCase {
    const char* placeName;
    const char* expectedMarkerTitle;
    bool showsNameLine;
    const char* expectedName;
};

// Reuses the map fixture, so each case gets the tile server, the environment variable and the
// expected tiles.
class OpenInMaps : public PhotoLocationMap, public testing::WithParamInterface<OpenInMapsCase> {};

TEST_P(OpenInMaps, handsThePositionAndNameOverAndStaysOpen) {
    const OpenInMapsCase& example = GetParam();
    QQuickWindow* window = load(example.placeName);
    ASSERT_TRUE(window);
    EXPECT_EQ(findItem(window, "mapMarkerTitle")->property("text").toString(),
              QString::fromUtf8(example.expectedMarkerTitle));
    EXPECT_EQ(findItem(window, "mapPlaceName")->isVisible(), example.showsNameLine);

    registerGeoHandler(true);
    OpenedGeoAddresses maps;
    OpenedWebPages browser;
    QQuickItem* button = findItem(window, "openInMapsButton");
    ASSERT_TRUE(button);
    const QPoint centre =
        button->mapToScene(QPointF(button->width() / 2, button->height() / 2)).toPoint();
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return maps.urls.size() == 1; }));
    EXPECT_EQ(maps.urls.first(),
              geoAddress(latitude, longitude, QString::fromUtf8(example.expectedName)));

    // With no geo handler, the same click falls back to the web map address in the browser, and
    // maps must still hold only the first URL.
    registerGeoHandler(false);
    QTest::mouseClick(window, Qt::LeftButton, {}, centre);
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.urls().size() == 1; }));
    EXPECT_EQ(browser.urls().first(),
              openStreetMapAddress(latitude, longitude, QString::fromUtf8(example.expectedName)));
    EXPECT_EQ(maps.urls.size(), 1);
    // Neither hand-off closes the window or asks to close it.
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->property("closeCount").toInt(), 0);
}

// No name generator is given, so the cases are named by their index.
INSTANTIATE_TEST_SUITE_P(
    PlaceNames, OpenInMaps,
    testing::Values(OpenInMapsCase{"undefined", "Photo location", false, "IMG_20240501_120000.jpg"},
                    OpenInMapsCase{"\"Red Square, Moscow\"", "Red Square, Moscow", true,
                                   "Red Square, Moscow"},
                    // A place that resolved to an empty name stays empty.
                    OpenInMapsCase{"\"\"", "", false, ""}));

TEST_F(PhotoLocationMap, showsThePlaceAndClosesWithEscapeOrTheCloseButton) {
    QQuickWindow* window = load("\"Red Square, Moscow\"");
    ASSERT_TRUE(window);
    // Waits for as many requests as there are expected tiles, then 300 ms more so the tiles can be
    // drawn before the screenshot.
    server_.waitForRequests(expectedTiles_.size());
    QTest::qWait(300);
    saveScreenshots(window, "map-with-place");

    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_EQ(window->property("closeCount").toInt(), 1);
    // Return is not a close key here, so the count stays at 1.
    QTest::keyClick(window, Qt::Key_Return);
    EXPECT_EQ(window->property("closeCount").toInt(), 1);

    QQuickItem* close = findItem(window, "mapCloseButton");
    QTest::mouseClick(
        window, Qt::LeftButton, {},
        close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
    // Polled, because the close button asks to close only after its delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->property("closeCount").toInt() == 2; }));
}

} // namespace
