// The whole window as a person reaches its sheets: the menu bar's commands in the interface
// language, Ctrl+, and the browser's tiles opening the settings and about sheets (never one
// over the other), Escape closing them, and the update check answering through the dialog;
// the browser's commands in the menu with their shortcuts, and Quit; the photo preview on the
// browser window's screen, and an update dialog that comes forward over it.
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
#include "settings/UpdateChecker.h"
#include "settings/UpdateDialogModel.h"
#include "statistics/AppAnalytics.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

// Q_IMPORT_QML_PLUGIN registers statically linked QML modules. Without these lines, the modules
// Main.qml imports would not be found and show() could not load it.
Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_SettingsPlugin)

namespace {

// validBundle stores the digest of these bytes, so the checker built in the fixture finds a
// matching adb.
const QByteArray adbContent = QByteArrayLiteral("#!/bin/sh\nexit 0\n");

using Route = AppViewModel::Route;

// A bundle whose adb matches its digest, written before its checker reads it.
std::unique_ptr<FakeBundle> validBundle() {
    // The digest carries a trailing line feed, which the checker accepts. Both files are written
    // before the bundle is handed to the fixture.
    auto bundle = std::make_unique<FakeBundle>();
    bundle->writeResource("adb-integrity.sha256",
                          QCryptographicHash::hash(adbContent, QCryptographicHash::Sha256).toHex() +
                              "\n");
    bundle->writeExecutable(adbContent);
    return bundle;
}

// Members are built in declaration order and destroyed in reverse. viewModel_ needs repository_
// and bundle_ already built, and views_, declared last, is torn down first, before the view model
// its QML holds.
class AppWindow : public testing::Test {
protected:
    // Points the site URL at the loopback server so the website and update commands reach it, and
    // fixes English so the expected titles compare.
    AppWindow() {
        qputenv("PAVREL_SITE_URL", server_.url().toString().toUtf8());
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        // The statistics question would stand over the connection screen.
        AppAnalytics::shared().setConsent(AnalyticsConsent::denied);
    }
    // Clears the variable so it does not carry into later tests run in the same process.
    ~AppWindow() override { qunsetenv("PAVREL_SITE_URL"); }

    // Hands the view model to Main.qml as an initial property. It then waits for window activation
    // and for the Connection route before a test touches the menu.
    void show() {
        ASSERT_TRUE(views_.loadUrl(
            QUrl("qrc:/Pavrel/Main.qml"),
            {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&viewModel_))}}));
        views_.window()->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(views_.window()));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return viewModel_.route() == Route::Connection; }, 10000));
    }
    // Waiting for settingsCommand confirms that the click opened the menu holding the sheet
    // commands.
    void openMenu() {
        views_.click("menuBarItem");
        ASSERT_TRUE(views_.waitFor("settingsCommand"));
    }
    // Empty when no sheet is open, as the tests expect after Escape.
    QString active() const { return viewModel_.sheetRouter()->activeRawValue(); }
    // Polls for up to 5 s until no item with that objectName exists.
    bool waitUntilClosed(const QString& objectName) const {
        return QTest::qWaitFor([&] { return views_.find(objectName) == nullptr; }, 5000);
    }
    // Ctrl+Comma opens settings when no sheet is open.
    void pressSettingsShortcut() { views_.key(Qt::Key_Comma, Qt::ControlModifier); }
    // Waits for the mock repository to report a device, selects the first one, then waits for the
    // Files route and a non-empty listing. The listing must be loaded because later steps select
    // rows 3 and 4 by index.
    void openBrowser() {
        ConnectionViewModel& connection = *viewModel_.connectionViewModel();
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return !connection.discoveredDevices().isEmpty(); }, 10000));
        connection.selectDevice(connection.discoveredDevices().constFirst());
        ASSERT_TRUE(QTest::qWaitFor([&] { return viewModel_.route() == Route::Files; }, 10000));
        ASSERT_TRUE(views_.waitFor("fileList"));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !viewModel_.fileBrowserViewModel()->files().isEmpty(); }, 10000));
    }
    // Opens the menu bar's menu at `position` (0 Pavrel, 1 File, 2 View) and reads which of
    // `commands` are enabled.
    QList<bool> enabledIn(int position, const QStringList& commands) {
        // Exactly three menu bar items are expected. Any other count fails and returns an empty
        // list, which then also fails the caller's comparison.
        const QList<QQuickItem*> menus = views_.findAll("menuBarItem");
        if (menus.size() != 3) {
            ADD_FAILURE() << "menus: " << menus.size();
            return {};
        }
        views_.clickItem(menus.at(position));
        QList<bool> enabled;
        // The first command appearing is taken as the sign that this menu opened.
        if (!views_.waitFor(commands.constFirst())) {
            ADD_FAILURE() << "the menu did not open";
            return {};
        }
        for (const QString& command : commands) {
            QQuickItem* item = views_.find(command);
            // An item that is not found counts as disabled.
            enabled.append(item && item->isEnabled());
        }
        return enabled;
    }
    // Selects the mock phone's photo and opens its preview window.
    QQuickWindow* openPhotoPreview() {
        // The photo is found by name in the mock listing, so its row index need not be known in
        // advance.
        FileBrowserViewModel& browser = *viewModel_.fileBrowserViewModel();
        const QList<DeviceFile>& files = browser.files();
        const auto photo = std::find_if(files.begin(), files.end(), [](const DeviceFile& file) {
            return file.name == "holiday.jpg";
        });
        if (photo == files.end()) {
            ADD_FAILURE() << "no photo listed";
            return nullptr;
        }
        browser.selectAt(int(photo - files.begin()), Qt::NoModifier);
        browser.openSelectedPhotoPreview();
        QQuickWindow* found = nullptr;
        // The wait's result is dropped because a null return already tells the caller, which
        // asserts on it, that no visible window titled Photo preview appeared.
        static_cast<void>(QTest::qWaitFor([&] {
            for (QWindow* window : QGuiApplication::topLevelWindows()) {
                if (window->title() == "Photo preview" && window->isVisible()) {
                    found = qobject_cast<QQuickWindow*>(window);
                }
            }
            return found != nullptr;
        }));
        return found;
    }
    void closeMenu() {
        views_.key(Qt::Key_Escape);
        // Gives the menu 200 ms to close before the next enabledIn opens another one.
        QTest::qWait(200);
    }

    FreshPreferences preferences_;
    LoopbackHTTPServer server_;
    OpenedWebPages pages_;
    std::unique_ptr<FakeBundle> bundle_ = validBundle();
    MockDeviceRepository repository_;
    // The checker is built over bundle_, which is declared earlier and so is already written.
    AppViewModel viewModel_{repository_, std::make_shared<ADBIntegrityChecker>(bundle_->bundle())};
    QmlViewHarness views_;
};

// applicationCommands() follows the focused main window: its router is this view model's while the
// window is active. canOpenSheets turns false once a plain QWindow takes the focus. Titles are
// read while the menu is open and change the moment the language does.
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
    // Polled for up to 5 s, since activation changes arrive through the event loop.
    EXPECT_TRUE(QTest::qWaitFor([] { return !applicationCommands().canOpenSheets(); }, 5000));
    views_.window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(views_.window()));
    EXPECT_EQ(applicationCommands().sheetRouter(), viewModel_.sheetRouter());
}

// Only one sheet exists at a time. The settings shortcut is ignored while About is open, and a
// second press while Settings is open still leaves a single settings sheet.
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
    // findAll counts every item with that objectName, so a stacked second sheet would make this 2.
    EXPECT_EQ(views_.findAll("settingsSheet").size(), 1);
    views_.saveScreenshots("app", "settings-over-connection");
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("settingsSheet"));
    EXPECT_EQ(active(), "");
}

TEST_F(AppWindow, theWebsiteAndUpdateCommandsWorkFromTheMenu) {
    // The server reports the application's own display version, so the check finds nothing newer
    // and the dialog says the app is up to date.
    server_.respond("/downloads/latest.json",
                    {200, "{\"version\": \"" + displayVersion().toUtf8() + "\"}", {}});
    show();
    openMenu();
    views_.click("websiteCommand");
    // OpenedWebPages records the URL. With English current, the website command opens the /en/
    // page.
    EXPECT_EQ(pages_.urls(), QList<QUrl>{server_.url("/en/")});

    openMenu();
    views_.click("checkForUpdatesCommand");
    ASSERT_TRUE(views_.waitFor("updateDialog"));
    EXPECT_EQ(views_.text("updateDialogTitle"), "You’re up to date");
    // Return answers the dialog, which must then disappear.
    views_.key(Qt::Key_Return);
    EXPECT_TRUE(waitUntilClosed("updateDialog"));
}

// In the Files route, the browser's settings and about tiles open the same sheets as the menu.
// About closes through its done button instead of Escape, and both ways clear the active value.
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

// objectNames of the File menu's commands in menu order, matching the booleans compared by
// position below.
const QStringList fileCommands{"uploadCommand", "downloadCommand", "newFolderCommand",
                               "renameCommand", "deleteCommand"};
const QStringList viewCommands{"refreshCommand", "backCommand", "findCommand", "goToFolderCommand",
                               "detailsCommand"};

// At the top of the storage with nothing selected, File enables only upload and new folder, and
// View enables everything except back. One selected row enables all five file commands. Adding a
// second row with Ctrl turns rename off. Inside /sdcard/DCIM, back becomes enabled.
TEST_F(AppWindow, theBrowsersCommandsAreEnabledAsItsToolbarIs) {
    show();
    // No browser on the connection screen: nothing to command.
    EXPECT_EQ(enabledIn(1, fileCommands), QList<bool>({false, false, false, false, false}));
    closeMenu();
    EXPECT_EQ(enabledIn(2, viewCommands), QList<bool>({false, false, false, false, false}));
    closeMenu();

    openBrowser();
    // At the top of the storage with nothing selected.
    EXPECT_EQ(enabledIn(1, fileCommands), QList<bool>({true, false, true, false, false}));
    views_.saveScreenshots("app", "file-menu");
    closeMenu();
    EXPECT_EQ(enabledIn(2, viewCommands), QList<bool>({true, false, true, true, true}));
    views_.saveScreenshots("app", "view-menu");
    closeMenu();

    FileBrowserViewModel& browser = *viewModel_.fileBrowserViewModel();
    browser.selectAt(3, Qt::NoModifier);
    EXPECT_EQ(enabledIn(1, fileCommands), QList<bool>({true, true, true, true, true}));
    closeMenu();
    browser.selectAt(4, Qt::ControlModifier);
    EXPECT_EQ(enabledIn(1, fileCommands), QList<bool>({true, true, true, false, true}));
    closeMenu();

    browser.openLocation("/sdcard/DCIM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.currentPath() == "/sdcard/DCIM"; }));
    EXPECT_EQ(enabledIn(2, viewCommands), QList<bool>({true, true, true, true, true}));
    views_.click("detailsCommand");
    EXPECT_TRUE(QTest::qWaitFor([&] { return views_.find("inspector") != nullptr; }));
}

// Each key acts on the file list. F2 and Delete work only with a selection, F5 reloads, Alt+Left
// goes back, Ctrl+L opens the path field, and Ctrl+F sends typing to the search field.
TEST_F(AppWindow, theBrowsersShortcutsActOnTheFileList) {
    show();
    openBrowser();
    FileBrowserViewModel& browser = *viewModel_.fileBrowserViewModel();

    // Nothing selected: F2 and Delete have nothing to act on.
    views_.key(Qt::Key_F2);
    views_.key(Qt::Key_Delete);
    // Gives the keys 200 ms, so an alert that was going to open would be present by now.
    QTest::qWait(200);
    EXPECT_EQ(views_.find("renameAlert"), nullptr);
    EXPECT_EQ(views_.find("deleteAlert"), nullptr);

    browser.selectAt(3, Qt::NoModifier);
    views_.key(Qt::Key_F2);
    ASSERT_TRUE(views_.waitFor("renameAlert"));
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("renameAlert"));
    views_.key(Qt::Key_Delete);
    ASSERT_TRUE(views_.waitFor("deleteAlert"));
    views_.click("cancelDeleteButton");
    ASSERT_TRUE(waitUntilClosed("deleteAlert"));

    QSignalSpy loads(&browser, &FileBrowserViewModel::isLoadingChanged);
    views_.key(Qt::Key_F5);
    // A reload raises isLoadingChanged at least twice, once as loading starts and once as it ends.
    EXPECT_TRUE(QTest::qWaitFor([&] { return loads.count() >= 2; }));

    browser.openLocation("/sdcard/DCIM");
    ASSERT_TRUE(QTest::qWaitFor([&] { return browser.currentPath() == "/sdcard/DCIM"; }));
    views_.key(Qt::Key_Left, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.currentPath() == "/sdcard"; }));

    views_.key(Qt::Key_L, Qt::ControlModifier);
    ASSERT_TRUE(views_.waitFor("pathField"));
    // Typed after going back to /sdcard, the relative DCIM leads to /sdcard/DCIM.
    views_.type("DCIM");
    views_.key(Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return browser.currentPath() == "/sdcard/DCIM"; }));
    views_.key(Qt::Key_F, Qt::ControlModifier);
    views_.type("x");
    EXPECT_EQ(browser.searchText(), "x") << "Ctrl+F gives the keys to the search field";
}

// With About open, the menu bar stays usable: about and settings are disabled, the rest are
// enabled, and the website command works without closing the sheet.
TEST_F(AppWindow, sheetsLeaveTheMenuBarReachableWithTheSheetCommandsDisabled) {
    show();
    openMenu();
    views_.click("aboutCommand");
    ASSERT_TRUE(views_.waitFor("aboutSheet"));
    // A click on the menu bar is not a click on the dimmed window behind the sheet.
    EXPECT_EQ(enabledIn(0, {"aboutCommand", "checkForUpdatesCommand", "websiteCommand",
                            "settingsCommand", "quitCommand"}),
              QList<bool>({false, true, true, false, true}));
    views_.saveScreenshots("app", "menu-over-sheet");
    views_.click("websiteCommand");
    EXPECT_EQ(pages_.urls(), QList<QUrl>{server_.url("/en/")});
    EXPECT_EQ(active(), "about");
}

// Needs two offscreen screens. The browser window is moved 40 pixels inside the second screen's
// top-left corner, and the preview must open on that screen covering its whole geometry.
TEST_F(AppWindow, photoPreviewOpensOnTheScreenOfTheBrowserWindow) {
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2) << "the test runs on two offscreen screens";
    show();
    views_.window()->setScreen(screens.at(1));
    views_.window()->setPosition(screens.at(1)->geometry().topLeft() + QPoint(40, 40));
    openBrowser();
    QQuickWindow* preview = openPhotoPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->screen(), screens.at(1));
    EXPECT_EQ(preview->geometry(), screens.at(1)->geometry());
}

// The server offers 99.0, and startCheck(false) starts a check the user did not ask for. Its
// dialog activates the main window and hides the photo preview. Once the dialog is dismissed, the
// preview returns, still holding its photo.
TEST_F(AppWindow, anAutomaticUpdateDialogComesForwardAndPutsThePhotoWindowsAside) {
    server_.respond("/downloads/latest.json", {200, R"({"version": "99.0"})", {}});
    show();
    openBrowser();
    QQuickWindow* preview = openPhotoPreview();
    ASSERT_NE(preview, nullptr);
    preview->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(preview));

    applicationUpdateChecker().startCheck(false);
    ASSERT_TRUE(views_.waitFor("updateDialog"));
    EXPECT_TRUE(QTest::qWaitForWindowActive(views_.window()));
    EXPECT_FALSE(preview->isVisible());
    views_.saveScreenshots("app", "update-over-browser");

    // Answered, the preview is back as it was.
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("updateDialog"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return preview->isVisible(); }));
    EXPECT_TRUE(viewModel_.fileBrowserViewModel()->previewedPhoto().has_value());
}

TEST_F(AppWindow, ctrlQEndsTheApplication) {
    show();
    // A single-shot fallback ends the loop with 1 after 10 s, so a Ctrl+Q that does nothing fails
    // the test instead of hanging it.
    QTimer timeout;
    timeout.setSingleShot(true);
    QObject::connect(&timeout, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    timeout.start(10000);
    // Posted with a zero delay so the key is sent only once exec() below is running the event
    // loop.
    QTimer::singleShot(0, [this] { views_.key(Qt::Key_Q, Qt::ControlModifier); });
    // Quit ends the event loop at once; the timeout would end it with 1.
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
