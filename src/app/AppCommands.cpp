/*
 * Defines the menu commands' titles and shortcuts, and carries the commands out. AppCommands
 * tracks the focused window's sheet router. It emits sheetRouterChanged when that router is
 * replaced or destroyed, or when it opens or closes a sheet, and emits titlesChanged when the
 * language changes, so bound titles refresh. Sheet commands go through the router; the others
 * start the update check, open the web site or quit directly.
 */
#include "app/AppCommands.h"

#include "settings/ProductWebsite.h"
#include "settings/UpdateChecker.h"

#include <QCoreApplication>

BilingualText appCommandTitle(AppCommand command) {
    switch (command) {
    case AppCommand::about:
        return {QStringLiteral("О программе"), QStringLiteral("About")};
    case AppCommand::checkForUpdates:
        return {QStringLiteral("Проверить обновления…"), QStringLiteral("Check for Updates…")};
    case AppCommand::website:
        return {QStringLiteral("Сайт Pavrel"), QStringLiteral("Pavrel Website")};
    case AppCommand::settings:
        return {QStringLiteral("Настройки"), QStringLiteral("Settings")};
    case AppCommand::quit:
        return {QStringLiteral("Выход"), QStringLiteral("Quit")};
    }
    // Reached only by a value outside the enum, which gets empty text.
    return {};
}

QString appCommandShortcut(AppCommand command) {
    switch (command) {
    case AppCommand::settings:
        return QStringLiteral("Ctrl+,");
    case AppCommand::quit:
        return QStringLiteral("Ctrl+Q");
    default:
        return {};
    }
}

AppCommands::AppCommands(UpdateChecker& updates, AppLanguageManager& languages, QObject* parent)
    : QObject(parent), updates_(updates) {
    // Titles are derived from the current language, so a language change is passed on as
    // titlesChanged.
    connect(&languages, &AppLanguageManager::currentChanged, this, &AppCommands::titlesChanged);
}

void AppCommands::setSheetRouter(AppSheetRouter* router) {
    // Setting the same router again emits nothing.
    if (router == sheetRouter_) {
        return;
    }
    if (sheetRouter_) {
        // The old router's connections are dropped, so its sheet changes no longer reach this
        // object.
        disconnect(sheetRouter_, nullptr, this, nullptr);
    }
    sheetRouter_ = router;
    if (router) {
        // When the window closes, the QPointer becomes null. The destroyed signal tells bindings
        // that canOpenSheets is now false.
        connect(router, &QObject::destroyed, this, &AppCommands::sheetRouterChanged);
        connect(router, &AppSheetRouter::activeChanged, this, &AppCommands::sheetRouterChanged);
    }
    emit sheetRouterChanged();
}

bool AppCommands::isEnabled(AppCommand command) const {
    switch (command) {
    case AppCommand::about:
    case AppCommand::settings:
        return canOpenSheets();
    case AppCommand::checkForUpdates:
    case AppCommand::website:
    case AppCommand::quit:
        return true;
    }
    return false;
}

void AppCommands::trigger(AppCommand command) {
    switch (command) {
    case AppCommand::about:
        openSheet(AppSheet::about);
        break;
    case AppCommand::settings:
        openSheet(AppSheet::settings);
        break;
    case AppCommand::checkForUpdates:
        updates_.startCheck(true);
        break;
    case AppCommand::website:
        openProductWebsite();
        break;
    case AppCommand::quit:
        QCoreApplication::quit();
        break;
    }
}

void AppCommands::openSheet(AppSheet sheet) {
    // With no focused window, or a sheet already open, the command does nothing.
    if (sheetRouter_ && !sheetRouter_->active()) {
        sheetRouter_->setActive(sheet);
    }
}
