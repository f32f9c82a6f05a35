// Where the map's raster tiles come from and how they are fetched: OpenStreetMap's tile server
// (or the one in PAVREL_TILE_URL), a User-Agent naming Pavrel and its version as the tile
// policy asks, and a disk cache so that tiles seen once are not fetched again.
#pragma once

#include <QQmlNetworkAccessManagerFactory>
#include <QString>
#include <QUrl>

// "https://tile.openstreetmap.org/{z}/{x}/{y}.png", or PAVREL_TILE_URL with the same
// placeholders.
QString mapTileURLTemplate();
QUrl mapTileURL(int zoom, int x, int y);

// "Pavrel/1.0.0 (+https://pavrel.app)".
QByteArray mapUserAgent();

// The tile cache's folder under the user's cache location.
QString mapTileCacheDirectory();

// Gives the QML engine's image loader a network access manager that sends the User-Agent
// and keeps tiles in the disk cache.
class MapNetworkAccessFactory : public QQmlNetworkAccessManagerFactory {
public:
    static constexpr qint64 cacheBytes = 64 * 1024 * 1024;

    QNetworkAccessManager* create(QObject* parent) override;
};
