// The whole window as a person reaches its sheets: the menu bar's commands in the interface
// language, Ctrl+, and the browser's tiles opening the settings and about sheets (never one
// over the other), Escape closing them, and the update check answering through the dialog.
#include "FakeBundle.h"
#include "LoopbackHTTPServer.h"
#include "OpenedWebPages.h"
#include "QmlViewHarness.h"
#include "adb/ADBIntegrityChecker.h"
#include "app/AppCommandsQml.h"
#include "app/AppViewModel.h"
#include "device/mock/MockDeviceRepository.h"
#include "interface/AppLanguageManager.h"
#include "platform/AppVersion.h"
#include "platform/FreshPreferences.h"
#include "statistics/AppAnalytics.h"

#include <QCryptographicHash>
#include <QTest>
#include <QWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_SettingsPlugin)

namespace {

const QByteArray adbContent = QByteArrayLiteral("#!/bin/sh\nexit 0\n");

using Route = AppViewModel::Route;

// A bundle whose adb matches its digest, written before its checker reads it.
std::unique_ptr<FakeBundle> validBundle() {
    auto bundle = std::make_unique<FakeBundle>();
    bundle->writeResource("adb-integrity.sha256",
                          QCryptographicHash::hash(adbContent, QCryptographicHash::Sha256).toHex() +
                              "\n");
    bundle->writeExecutable(adbContent);
    return bundle;
}

class AppWindow : public testing::Test {
protected:
    AppWindow() {
        qputenv("PAVREL_SITE_URL", server_.url().toString().toUtf8());
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        // The statistics question would stand over the connection screen.
        AppAnalytics::shared().setConsent(AnalyticsConsent::denied);
    }
    ~AppWindow() override { qunsetenv("PAVREL_SITE_URL"); }

    void show() {
        ASSERT_TRUE(views_.loadUrl(
            QUrl("qrc:/Pavrel/Main.qml"),
            {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&viewModel_))}}));
        views_.window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(views_.window()));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return viewModel_.route() == Route::Connection; }, 10000));
    }
    void openMenu() {
        views_.click("menuBarItem");
        ASSERT_TRUE(views_.waitFor("settingsCommand"));
    }
    QString active() const { return viewModel_.sheetRouter()->activeRawValue(); }
    bool waitUntilClosed(const QString& objectName) const {
        return QTest::qWaitFor([&] { return views_.find(objectName) == nullptr; }, 5000);
    }
    void pressSettingsShortcut() { views_.key(Qt::Key_Comma, Qt::ControlModifier); }

    FreshPreferences preferences_;
    LoopbackHTTPServer server_;
    OpenedWebPages pages_;
    std::unique_ptr<FakeBundle> bundle_ = validBundle();
    MockDeviceRepository repository_;
    AppViewModel viewModel_{repository_, std::make_shared<ADBIntegrityChecker>(bundle_->bundle())};
    QmlViewHarness views_;
};

TEST_F(AppWindow, menuTitlesFollowTheLanguageAndTheSheetCommandsNeedTheFocusedWindow) {
    show();
    EXPECT_EQ(applicationCommands().sheetRouter(), viewModel_.sheetRouter());
    openMenu();
    const QStringList items{"aboutCommand", "checkForUpdatesCommand", "websiteCommand",
                            "settingsCommand"};
    const auto titles = [&] {
        QStringList texts;
        for (const QString& item : items) {
            texts.append(views_.text(item));
        }
        return texts;
    };
    EXPECT_EQ(titles(), QStringList({"About", "Check for Updates…", "Pavrel Website", "Settings"}));
    // Renamed at once, while the menu is open.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    EXPECT_EQ(titles(),
              QStringList({"О программе", "Проверить обновления…", "Сайт Pavrel", "Настройки"}));
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    views_.saveScreenshots("app", "menu");

    // With the focus in another window, no main window can receive a sheet; it comes back
    // with the focus.
    views_.key(Qt::Key_Escape);
    QWindow other;
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(QTest::qWaitFor([] { return !applicationCommands().canOpenSheets(); }, 5000));
    views_.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(views_.window()));
    EXPECT_EQ(applicationCommands().sheetRouter(), viewModel_.sheetRouter());
}

TEST_F(AppWindow, menuAndShortcutOpenOneSheetAtATimeAndEscapeClosesIt) {
    show();
    openMenu();
    views_.click("aboutCommand");
    ASSERT_TRUE(views_.waitFor("aboutSheet"));
    EXPECT_EQ(active(), "about");
    // Settings never replaces an open sheet.
    pressSettingsShortcut();
    // A second sheet would open from the shortcut's command on the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(active(), "about");
    EXPECT_EQ(views_.find("settingsSheet"), nullptr);
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("aboutSheet"));
    EXPECT_EQ(active(), "");

    pressSettingsShortcut();
    ASSERT_TRUE(views_.waitFor("settingsSheet"));
    EXPECT_EQ(active(), "settings");
    pressSettingsShortcut();
    // A second sheet would open from the shortcut's command on the event loop.
    QCoreApplication::processEvents();
    EXPECT_EQ(active(), "settings");
    EXPECT_EQ(views_.findAll("settingsSheet").size(), 1);
    views_.saveScreenshots("app", "settings-over-connection");
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("settingsSheet"));
    EXPECT_EQ(active(), "");
}

TEST_F(AppWindow, theWebsiteAndUpdateCommandsWorkFromTheMenu) {
    server_.respond("/downloads/latest.json",
                    {200, "{\"version\": \"" + displayVersion().toUtf8() + "\"}", {}});
    show();
    openMenu();
    views_.click("websiteCommand");
    EXPECT_EQ(pages_.urls(), QList<QUrl>{server_.url("/en/")});

    openMenu();
    views_.click("checkForUpdatesCommand");
    ASSERT_TRUE(views_.waitFor("updateDialog"));
    EXPECT_EQ(views_.text("updateDialogTitle"), "You’re up to date");
    views_.key(Qt::Key_Return);
    EXPECT_TRUE(waitUntilClosed("updateDialog"));
}

TEST_F(AppWindow, theBrowserTilesOpenTheirSheets) {
    show();
    ConnectionViewModel& connection = *viewModel_.connectionViewModel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !connection.discoveredDevices().isEmpty(); }, 10000));
    connection.selectDevice(connection.discoveredDevices().constFirst());
    ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel_.route() == Route::Files; }, 10000));
    ASSERT_TRUE(views_.waitFor("settingsTile"));

    views_.click("settingsTile");
    ASSERT_TRUE(views_.waitFor("settingsSheet"));
    views_.saveScreenshots("app", "settings-over-browser");
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("settingsSheet"));

    views_.click("aboutTile");
    ASSERT_TRUE(views_.waitFor("aboutSheet"));
    EXPECT_EQ(active(), "about");
    views_.saveScreenshots("app", "about-over-browser");
    views_.click("doneButton");
    EXPECT_TRUE(waitUntilClosed("aboutSheet"));
    EXPECT_EQ(active(), "");
}

} // namespace
