#include "app/QmlEnvironment.h"

#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"
#include "photo/MapTiles.h"
#include "platform/SymbolIcons.h"

#include <QQmlContext>
#include <QQmlEngine>

void installQmlEnvironment(QQmlEngine& engine) {
    // Our QML modules sit at the root of the resource system.
    engine.addImportPath(QStringLiteral("qrc:/"));
    // The map's tiles load through QML images; this gives them the User-Agent and disk cache.
    static MapNetworkAccessFactory mapNetwork;
    engine.setNetworkAccessManagerFactory(&mapNetwork);
    QQmlContext* context = engine.rootContext();
    context->setContextProperty(QStringLiteral("LanguageManager"), &AppLanguageManager::shared());
    context->setContextProperty(QStringLiteral("Theme"), &AppThemeManager::shared());
    context->setContextProperty(QStringLiteral("Icons"), &SymbolIcons::shared());
}
