// The application menu's own commands: About, Check for Updates…, the web site, Settings and
// Quit. The two sheet commands need the focused main window's sheet router; the others work
// with no window at all.
#pragma once

#include "app/AppSheet.h"
#include "interface/AppLanguageManager.h"
#include "platform/BilingualText.h"

#include <QObject>
#include <QPointer>

class UpdateChecker;

// In menu order: the three application information items, the settings item, then Quit.
enum class AppCommand { about, checkForUpdates, website, settings, quit };

// "About" / "О программе", … for the menu, picked with localizedText when it is drawn.
BilingualText appCommandTitle(AppCommand command);
// "Ctrl+," (Command + "," on macOS) for Settings, "Ctrl+Q" for Quit; empty for the others.
QString appCommandShortcut(AppCommand command);

class AppCommands : public QObject {
    Q_OBJECT
    // Set by the main window while it is focused, cleared when it loses the focus.
    Q_PROPERTY(
        AppSheetRouter* sheetRouter READ sheetRouter WRITE setSheetRouter NOTIFY sheetRouterChanged)
    // A focused main window without an open sheet: a menu command never replaces a sheet.
    Q_PROPERTY(bool canOpenSheets READ canOpenSheets NOTIFY sheetRouterChanged)
    // The menu items' titles in the interface language now.
    Q_PROPERTY(QString aboutTitle READ aboutTitle NOTIFY titlesChanged)
    Q_PROPERTY(QString checkForUpdatesTitle READ checkForUpdatesTitle NOTIFY titlesChanged)
    Q_PROPERTY(QString websiteTitle READ websiteTitle NOTIFY titlesChanged)
    Q_PROPERTY(QString settingsTitle READ settingsTitle NOTIFY titlesChanged)
    Q_PROPERTY(QString settingsShortcut READ settingsShortcut CONSTANT)
    Q_PROPERTY(QString quitTitle READ quitTitle NOTIFY titlesChanged)
    Q_PROPERTY(QString quitShortcut READ quitShortcut CONSTANT)

public:
    // The titles follow `languages`.
    explicit AppCommands(UpdateChecker& updates,
                         AppLanguageManager& languages = AppLanguageManager::shared(),
                         QObject* parent = nullptr);

    // The focused main window's router, or none while no main window is focused.
    AppSheetRouter* sheetRouter() const { return sheetRouter_; }
    void setSheetRouter(AppSheetRouter* router);

    bool canOpenSheets() const { return sheetRouter_ && !sheetRouter_->active(); }

    QString aboutTitle() const { return localizedText(appCommandTitle(AppCommand::about)); }
    QString checkForUpdatesTitle() const {
        return localizedText(appCommandTitle(AppCommand::checkForUpdates));
    }
    QString websiteTitle() const { return localizedText(appCommandTitle(AppCommand::website)); }
    QString settingsTitle() const { return localizedText(appCommandTitle(AppCommand::settings)); }
    QString settingsShortcut() const { return appCommandShortcut(AppCommand::settings); }
    QString quitTitle() const { return localizedText(appCommandTitle(AppCommand::quit)); }
    QString quitShortcut() const { return appCommandShortcut(AppCommand::quit); }
    bool isEnabled(AppCommand command) const;

    // Does nothing while the command is disabled.
    void trigger(AppCommand command);

    Q_INVOKABLE void openAbout() { trigger(AppCommand::about); }
    Q_INVOKABLE void checkForUpdates() { trigger(AppCommand::checkForUpdates); }
    Q_INVOKABLE void openWebsite() { trigger(AppCommand::website); }
    Q_INVOKABLE void openSettings() { trigger(AppCommand::settings); }
    Q_INVOKABLE void quit() { trigger(AppCommand::quit); }

signals:
    void sheetRouterChanged();
    void titlesChanged();

private:
    // Opens `sheet` unless another sheet is open: a menu command never replaces a sheet.
    void openSheet(AppSheet sheet);

    UpdateChecker& updates_;
    // A window that closes takes its router with it.
    QPointer<AppSheetRouter> sheetRouter_;
};
