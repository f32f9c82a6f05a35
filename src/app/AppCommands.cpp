#include "app/AppCommands.h"

#include "settings/ProductWebsite.h"
#include "settings/UpdateChecker.h"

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
    }
    return {};
}

QString appCommandShortcut(AppCommand command) {
    return command == AppCommand::settings ? QStringLiteral("Ctrl+,") : QString();
}

AppCommands::AppCommands(UpdateChecker& updates, AppLanguageManager& languages, QObject* parent)
    : QObject(parent), updates_(updates) {
    connect(&languages, &AppLanguageManager::currentChanged, this, &AppCommands::titlesChanged);
}

void AppCommands::setSheetRouter(AppSheetRouter* router) {
    if (router == sheetRouter_) {
        return;
    }
    if (sheetRouter_) {
        disconnect(sheetRouter_, &QObject::destroyed, this, nullptr);
    }
    sheetRouter_ = router;
    if (router) {
        connect(router, &QObject::destroyed, this, &AppCommands::sheetRouterChanged);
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
    }
}

void AppCommands::openSheet(AppSheet sheet) {
    if (sheetRouter_ && !sheetRouter_->active()) {
        sheetRouter_->setActive(sheet);
    }
}
