// The map's camera and the addresses handed to the desktop: where tiles and the marker fall,
// panning and zooming around the pointer, the geo: address and the openstreetmap.org fallback.
#include "OpenedWebPages.h"
#include "PhotoViewSupport.h"
#include "async/BlockingWait.h"
#include "photo/MapTiles.h"
#include "photo/MapViewport.h"
#include "photo/MapsHandOff.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// Shared setup: a 1000 by 600 view showing 0.02 degrees of latitude and longitude around the
// point.
void showAt(MapViewport& viewport, double latitude, double longitude) {
    viewport.setViewWidth(1000);
    viewport.setViewHeight(600);
    viewport.showRegion(latitude, longitude, 0.02, 0.02);
}

struct Position {
    double latitude;
    double longitude;
};

class RegionOnMap : public testing::TestWithParam<Position> {};

TEST_P(RegionOnMap, centresThePositionAndFitsTheSpan) {
    const Position position = GetParam();
    MapViewport viewport;
    viewport.setViewWidth(1000);
    viewport.setViewHeight(600);
    viewport.showRegion(position.latitude, position.longitude, 0.02, 0.02);

    EXPECT_NEAR(viewport.centerLatitude(), position.latitude, 1e-9);
    EXPECT_NEAR(viewport.centerLongitude(), position.longitude, 1e-9);
    // The centre of a 1000 by 600 view is (500, 300).
    const QPointF centre = viewport.viewPoint(position.latitude, position.longitude);
    EXPECT_NEAR(centre.x(), 500, 1e-6);
    EXPECT_NEAR(centre.y(), 300, 1e-6);
    // The region fits in the view and fills it in one direction.
    const QPointF northWest =
        viewport.viewPoint(position.latitude + 0.01, position.longitude - 0.01);
    const QPointF southEast =
        viewport.viewPoint(position.latitude - 0.01, position.longitude + 0.01);
    // The corners lie 0.01 degrees away in each direction, so these differences are the region's
    // size in pixels, with north-west having the smaller y.
    const double regionWidth = southEast.x() - northWest.x();
    const double regionHeight = southEast.y() - northWest.y();
    EXPECT_LE(regionWidth, 1000 + 1e-6);
    EXPECT_LE(regionHeight, 600 + 1e-6);
    // At least one side must reach the view's edge, so the region is shown as large as the view
    // allows.
    EXPECT_TRUE(std::abs(regionWidth - 1000) < 1e-6 || std::abs(regionHeight - 600) < 1e-6);

    // The tiles cover the view without gaps.
    const QVariantList tiles = viewport.tiles();
    ASSERT_FALSE(tiles.isEmpty());
    // The bounds start far outside the view so the first tile sets them.
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    // Each tile is a map with x, y and a square size in view pixels; their union must reach past
    // all four view edges.
    for (const QVariant& tile : tiles) {
        const QVariantMap map = tile.toMap();
        left = std::min(left, map.value("x").toDouble());
        top = std::min(top, map.value("y").toDouble());
        right = std::max(right, map.value("x").toDouble() + map.value("size").toDouble());
        bottom = std::max(bottom, map.value("y").toDouble() + map.value("size").toDouble());
    }
    EXPECT_LE(left, 0);
    EXPECT_LE(top, 0);
    EXPECT_GE(right, 1000);
    EXPECT_GE(bottom, 600);
}

// The places cover both hemispheres in each direction and the point where the equator meets the
// prime meridian.
INSTANTIATE_TEST_SUITE_P(Places, RegionOnMap,
                         testing::Values(Position{55.75, 37.62}, Position{-33.8568, 151.2153},
                                         Position{40.6892, -74.0445}, Position{0, 0},
                                         // Across the antimeridian the tiles wrap round.
                                         Position{-16.5, 179.999}));

TEST(MapViewport, tileAddressesNameTheLevelAndWrapAroundTheWorld) {
    // While this variable is set, tile addresses follow its template, so the test can read z and x
    // straight from plain paths.
    qputenv("PAVREL_TILE_URL", "http://127.0.0.1:1/tiles/{z}/{x}/{y}.png");
    MapViewport viewport;
    showAt(viewport, -16.5, 179.999);
    // The tile level is the zoom rounded to a whole number. A level of 10 gives 1 << 10 = 1024
    // columns, numbered 0 to 1023.
    const int level = static_cast<int>(std::lround(viewport.zoom()));
    const int count = 1 << level;
    bool sawWesternmost = false;
    bool sawEasternmost = false;
    for (const QVariant& tile : viewport.tiles()) {
        // The path /tiles/z/x/y.png splits on / into an empty first part, tiles, z, x and y.png,
        // which gives five parts with z at 2 and x at 3.
        const QStringList parts = tile.toMap().value("source").toUrl().path().split('/');
        ASSERT_EQ(parts.size(), 5) << tile.toMap().value("source").toUrl().toString().toStdString();
        EXPECT_EQ(parts.at(2).toInt(), level);
        const int x = parts.at(3).toInt();
        EXPECT_GE(x, 0);
        EXPECT_LT(x, count);
        sawWesternmost |= x == 0;
        sawEasternmost |= x == count - 1;
    }
    // A view across longitude 180 needs both the last column and column 0. It reaches column 0 by
    // wrapping rather than going past count - 1.
    EXPECT_TRUE(sawWesternmost && sawEasternmost);
    // With the variable gone, addresses use the OpenStreetMap tile server in z/x/y order.
    qunsetenv("PAVREL_TILE_URL");
    EXPECT_EQ(mapTileURL(3, 4, 5), QUrl("https://tile.openstreetmap.org/3/4/5.png"));
}

TEST(MapViewport, panningAndZoomingMoveTheMapUnderThePointer) {
    MapViewport viewport;
    showAt(viewport, 55.75, 37.62);
    // Panning by (100, -40) moves the marker from the centre (500, 300) to (600, 260), so the map
    // follows the drag.
    viewport.pan(100, -40);
    QPointF marker = viewport.viewPoint(55.75, 37.62);
    EXPECT_NEAR(marker.x(), 600, 1e-6);
    EXPECT_NEAR(marker.y(), 260, 1e-6);

    const double zoom = viewport.zoom();
    // A factor of 2 raises the zoom by exactly one level, and the point under the pointer stays
    // where it was.
    viewport.zoomAround(2, 600, 260);
    EXPECT_NEAR(viewport.zoom(), zoom + 1, 1e-9);
    marker = viewport.viewPoint(55.75, 37.62);
    EXPECT_NEAR(marker.x(), 600, 1e-6);
    EXPECT_NEAR(marker.y(), 260, 1e-6);

    // Extreme factors stop at the zoom limits instead of running past them.
    viewport.zoomAround(1e9, 0, 0);
    EXPECT_EQ(viewport.zoom(), MapViewport::maximumZoom);
    viewport.zoomAround(1e-9, 0, 0);
    EXPECT_EQ(viewport.zoom(), MapViewport::minimumZoom);
}

TEST(MapsHandOff, addressesCarryTheCoordinatesWithSixDecimalsAndTheName) {
    // Both coordinates appear twice: once as the geo: position and once in q, where the name
    // follows in brackets as a label.
    EXPECT_EQ(geoAddress(55.75, 37.62, "Red Square").toString(QUrl::FullyDecoded),
              "geo:55.750000,37.620000?q=55.750000,37.620000(Red Square)");
    // An empty name drops the bracketed label.
    EXPECT_EQ(geoAddress(-33.5, -70.25, "").toString(QUrl::FullyDecoded),
              "geo:-33.500000,-70.250000?q=-33.500000,-70.250000");
    // Brackets in a name would end the label early.
    EXPECT_EQ(geoAddress(1, 2, "IMG (1).jpg").toString(QUrl::FullyDecoded),
              "geo:1.000000,2.000000?q=1.000000,2.000000(IMG 1 .jpg)");
    // mlat and mlon place the marker, and the fragment opens zoom level 16 at the same point.
    // Without a name, no query item is added.
    const QUrl osm = openStreetMapAddress(-33.5, -70.25, "");
    EXPECT_EQ(osm.host(), "www.openstreetmap.org");
    EXPECT_EQ(osm.path(), "/");
    EXPECT_EQ(QUrlQuery(osm).queryItemValue("mlat"), "-33.500000");
    EXPECT_EQ(QUrlQuery(osm).queryItemValue("mlon"), "-70.250000");
    EXPECT_FALSE(QUrlQuery(osm).hasQueryItem("query"));
    EXPECT_EQ(osm.fragment(), "map=16/-33.500000/-70.250000");
    // The browser keeps the name as well.
    const QUrl named = openStreetMapAddress(55.75, 37.62, "Red Square & (Kremlin)");
    EXPECT_EQ(named.host(), "www.openstreetmap.org");
    // Decoded, the query gives back the name exactly, & and brackets included, so the address must
    // escape them.
    EXPECT_EQ(QUrlQuery(named).queryItemValue("query", QUrl::FullyDecoded),
              "Red Square & (Kremlin)");
    EXPECT_EQ(QUrlQuery(named).queryItemValue("mlat"), "55.750000");
    EXPECT_EQ(QUrlQuery(named).queryItemValue("mlon"), "37.620000");
    EXPECT_EQ(named.fragment(), "map=16/55.750000/37.620000");
}

TEST(MapsHandOff, geoAddressGoesToTheMapsApplicationElseTheMapOpensInTheBrowser) {
    // The geo: recorder takes over geo: in its constructor, so it must exist before openInMaps
    // runs.
    OpenedGeoAddresses maps;
    OpenedWebPages browser;

    // With a maps application declared for geo:, the hand-off goes to the geo: handler and the
    // browser gets nothing.
    registerGeoHandler(true);
    blockingWait(openInMaps(55.75, 37.62, "Moscow"));
    ASSERT_EQ(maps.urls.size(), 1);
    EXPECT_EQ(maps.urls.first(), geoAddress(55.75, 37.62, "Moscow"));
    EXPECT_TRUE(browser.urls().isEmpty());

    // Once the application is gone, the same call opens the OpenStreetMap page instead, and the
    // maps count stays at 1.
    registerGeoHandler(false);
    blockingWait(openInMaps(55.75, 37.62, "Moscow"));
    EXPECT_EQ(maps.urls.size(), 1);
    ASSERT_EQ(browser.urls().size(), 1);
    EXPECT_EQ(browser.urls().first(), openStreetMapAddress(55.75, 37.62, "Moscow"));
}

TEST(MapsHandOff, aDesktopThatDoesNotAnswerWithinThreeSecondsSendsTheMapToTheBrowser) {
    OpenedGeoAddresses maps;
    OpenedWebPages browser;
    registerGeoHandler(true);
    // The held xdg-mime keeps the desktop from answering, so openInMaps has to give up and use the
    // browser. At the end of the test, the destructor lets the script finish and restores PATH.
    const HeldMimeQuery silentDesktop;
    blockingWait(openInMaps(55.75, 37.62, "Moscow"));
    EXPECT_TRUE(maps.urls.isEmpty());
    ASSERT_EQ(browser.urls().size(), 1);
    EXPECT_EQ(browser.urls().first(), openStreetMapAddress(55.75, 37.62, "Moscow"));
}

} // namespace
