/*
 * Hands the process-wide language manager, theme manager and icon set to their QML singleton
 * registrations. Each is marked as owned by C++, so no JavaScript engine deletes the shared
 * instance when it collects it.
 */
#include "interface/InterfaceQmlTypes.h"

#include <QJSEngine>

namespace {

template <typename T> T* sharedForQml(T& instance) {
    QJSEngine::setObjectOwnership(&instance, QJSEngine::CppOwnership);
    return &instance;
}

} // namespace

AppLanguageManager* LanguageManagerInQml::create(QQmlEngine*, QJSEngine*) {
    return sharedForQml(AppLanguageManager::shared());
}

AppThemeManager* ThemeInQml::create(QQmlEngine*, QJSEngine*) {
    return sharedForQml(AppThemeManager::shared());
}

SymbolIcons* IconsInQml::create(QQmlEngine*, QJSEngine*) {
    return sharedForQml(SymbolIcons::shared());
}
