/*
 * Supplies the map's tile addresses and the QML engine's network access manager. Every request
 * that manager sends carries the User-Agent built here, and replies go through a disk cache of at
 * most cacheBytes in the user's cache folder.
 */
#include "photo/MapTiles.h"

#include "platform/AppVersion.h"
#include "settings/ProductWebsite.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkRequest>
#include <QStandardPaths>

namespace {
constexpr auto defaultTileURL = "https://tile.openstreetmap.org/{z}/{x}/{y}.png";

class MapNetworkAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& original,
                                 QIODevice* data) override {
        // Each request, including those of the QML image loader, is copied and given the
        // User-Agent before it goes out.
        QNetworkRequest request(original);
        request.setHeader(QNetworkRequest::UserAgentHeader, mapUserAgent());
        return QNetworkAccessManager::createRequest(operation, request, data);
    }
};
} // namespace

QString mapTileURLTemplate() {
    const QString overridden = qEnvironmentVariable("PAVREL_TILE_URL");
    // An unset or empty variable falls back to the default server.
    return overridden.isEmpty() ? QString::fromLatin1(defaultTileURL) : overridden;
}

QUrl mapTileURL(int zoom, int x, int y) {
    QString text = mapTileURLTemplate();
    // Each placeholder is replaced wherever it appears; a template lacking one leaves that value
    // out.
    text.replace(QStringLiteral("{z}"), QString::number(zoom))
        .replace(QStringLiteral("{x}"), QString::number(x))
        .replace(QStringLiteral("{y}"), QString::number(y));
    return QUrl(text);
}

QByteArray mapUserAgent() {
    return QStringLiteral("Pavrel/%1 (+%2)")
        .arg(displayVersion(), productWebsiteURL().toString())
        .toUtf8();
}

QString mapTileCacheDirectory() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
        .filePath(QStringLiteral("MapTiles"));
}

QNetworkAccessManager* MapNetworkAccessFactory::create(QObject* parent) {
    auto* manager = new MapNetworkAccessManager(parent);
    // The cache is a child of the manager and the manager a child of `parent`, so freeing the
    // parent frees both.
    auto* cache = new QNetworkDiskCache(manager);
    cache->setCacheDirectory(mapTileCacheDirectory());
    cache->setMaximumCacheSize(cacheBytes);
    manager->setCache(cache);
    return manager;
}
