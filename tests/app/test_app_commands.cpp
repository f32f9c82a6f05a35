// The menu's own commands: which are enabled with and without a focused main window, the
// rule that a menu command never replaces an open sheet, and the two commands that need no
// window (the update check, asked for by the user, and the web site).
#include "LoopbackHTTPServer.h"
#include "OpenedWebPages.h"
#include "app/AppCommands.h"
#include "async/BlockingWait.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"
#include "settings/UpdateChecker.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

class ScriptedUpdateDialogs : public UpdateDialogPresenter {
public:
    Task<UpdateDialogResult> showUpdateDialog(const UpdateDialogKind& kind) override {
        shown.append(kind);
        co_return UpdateDialogResult::primary;
    }
    QList<UpdateDialogKind> shown;
};

const AppCommand allCommands[] = {AppCommand::about, AppCommand::checkForUpdates,
                                  AppCommand::website, AppCommand::settings, AppCommand::quit};

class AppCommandsTest : public testing::Test {
protected:
    AppCommandsTest() {
        qputenv("PAVREL_SITE_URL", server_.url().toString().toUtf8());
        server_.respond("/downloads/latest.json", {200, R"({"version": "1.42"})", {}});
    }
    ~AppCommandsTest() override { qunsetenv("PAVREL_SITE_URL"); }

    FreshPreferences preferences_;
    LoopbackHTTPServer server_;
    OpenedWebPages pages_;
    ScriptedUpdateDialogs dialogs_;
    UpdateChecker updates_{dialogs_, [] { return QStringLiteral("1.42"); }};
    AppCommands commands_{updates_};
};

TEST_F(AppCommandsTest, sheetCommandsNeedAFocusedWindowAndTheOthersNever) {
    for (const AppCommand command : allCommands) {
        const bool opensSheet = command == AppCommand::about || command == AppCommand::settings;
        EXPECT_EQ(commands_.isEnabled(command), !opensSheet) << int(command);
    }
    auto router = std::make_unique<AppSheetRouter>();
    commands_.setSheetRouter(router.get());
    for (const AppCommand command : allCommands) {
        EXPECT_TRUE(commands_.isEnabled(command)) << int(command);
    }

    // Closing the window takes its router away, and the sheet commands with it.
    int changes = 0;
    QObject::connect(&commands_, &AppCommands::sheetRouterChanged, [&changes] { ++changes; });
    router.reset();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(commands_.isEnabled(AppCommand::settings));
    commands_.trigger(AppCommand::settings);
}

TEST_F(AppCommandsTest, aMenuCommandNeverReplacesAnOpenSheet) {
    AppSheetRouter router;
    commands_.setSheetRouter(&router);

    commands_.openSettings();
    EXPECT_EQ(router.active(), AppSheet::settings);
    commands_.openSettings();
    commands_.openAbout();
    EXPECT_EQ(router.active(), AppSheet::settings);

    // While a sheet is open the sheet commands are disabled, the others never.
    int changes = 0;
    QObject::connect(&commands_, &AppCommands::sheetRouterChanged, [&changes] { ++changes; });
    for (const AppCommand command : allCommands) {
        const bool opensSheet = command == AppCommand::about || command == AppCommand::settings;
        EXPECT_EQ(commands_.isEnabled(command), !opensSheet) << int(command);
    }

    // Dismissing the sheet clears it; the next command opens its own.
    router.setActive(std::nullopt);
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(commands_.isEnabled(AppCommand::about));
    commands_.openAbout();
    EXPECT_EQ(router.active(), AppSheet::about);
    EXPECT_EQ(router.activeRawValue(), "about");
}

TEST_F(AppCommandsTest, theRouterTakesRawValuesFromTheViews) {
    AppSheetRouter router;
    int changes = 0;
    QObject::connect(&router, &AppSheetRouter::activeChanged, [&changes] { ++changes; });
    router.setActiveRawValue("settings");
    router.setActiveRawValue("settings");
    router.setActiveRawValue("preferences");
    EXPECT_EQ(router.active(), AppSheet::settings);
    // A tile sets it directly, also over another sheet.
    router.setActiveRawValue("about");
    router.setActiveRawValue("");
    EXPECT_EQ(router.active(), std::nullopt);
    EXPECT_EQ(changes, 3);
}

TEST_F(AppCommandsTest, checkForUpdatesStartsAUserInitiatedCheckWithoutAWindow) {
    commands_.checkForUpdates();
    EXPECT_TRUE(updates_.isChecking());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !updates_.isChecking(); }, 30000));
    EXPECT_EQ(server_.requests().size(), 1);
    // A check the user asked for always answers, here that nothing is new.
    EXPECT_EQ(dialogs_.shown, QList{UpdateDialogKind::upToDate("1.42")});
}

TEST_F(AppCommandsTest, theWebsiteCommandOpensTheHomePageOfTheInterfaceLanguage) {
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    commands_.openWebsite();
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    commands_.openWebsite();
    EXPECT_EQ(pages_.urls(), (QList<QUrl>{server_.url("/ru/"), server_.url("/en/")}));
}

TEST(AppCommandTitles, followTheInterfaceLanguageInMenuOrder) {
    const std::tuple<AppCommand, BilingualText, QString> cases[] = {
        {AppCommand::about, {"О программе", "About"}, ""},
        {AppCommand::checkForUpdates, {"Проверить обновления…", "Check for Updates…"}, ""},
        {AppCommand::website, {"Сайт Pavrel", "Pavrel Website"}, ""},
        {AppCommand::settings, {"Настройки", "Settings"}, "Ctrl+,"},
        {AppCommand::quit, {"Выход", "Quit"}, "Ctrl+Q"},
    };
    for (const auto& [command, title, shortcut] : cases) {
        EXPECT_EQ(appCommandTitle(command), title) << int(command);
        EXPECT_EQ(appCommandShortcut(command), shortcut) << int(command);
    }
}

} // namespace
