#include "app/QmlEnvironment.h"

#include "photo/MapTiles.h"

#include <QQmlEngine>

void installQmlEnvironment(QQmlEngine& engine) {
    // Our QML modules sit at the root of the resource system.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The map's tiles load through QML images; this gives them the User-Agent and disk cache.
    static MapNetworkAccessFactory mapNetwork;
    engine.setNetworkAccessManagerFactory(&mapNetwork);
}
