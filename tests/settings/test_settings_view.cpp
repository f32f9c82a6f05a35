// The settings sheet as a person uses it: each control writes its preference into its owner
// and the store, the cache row follows the thumbnail switch, statistics follow the consent,
// the cache is trimmed and cleared, and the diagnostic export goes through the real save
// dialog to the result alert.
#include "SettingsViewTest.h"
#include "diagnostics/DiagnosticLogger.h"
#include "interface/AppLanguageManager.h"
#include "interface/AppThemeManager.h"
#include "media/cache/ThumbnailCache.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "platform/Formatting.h"
#include "settings/CopyVerificationSetting.h"
#include "statistics/AppAnalytics.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The save dialog the export shows, once it is on screen.
QFileDialog* waitForSaveDialog() {
    // Polls every top-level widget until a visible QFileDialog appears, keeping the last one found
    // in a pass. QTest::qWaitFor processes events between polls and gives up after 5000 ms, in
    // which case nullptr comes back for the caller's ASSERT_NE.
    QFileDialog* found = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<QFileDialog*>(widget);
                if (dialog && dialog->isVisible()) {
                    found = dialog;
                }
            }
            return found != nullptr;
        },
        5000);
    return shown ? found : nullptr;
}

// Types `path` into the dialog's name field, as a person would.
void type(QFileDialog* dialog, const QString& path) {
    // The name field is looked up by object name, which only the widget-based dialog has. A failed
    // ASSERT_NE here returns from this helper only, so the caller's later steps still run.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(path);
}

// Keeps the bodies of requests to "/api/send" in the order the server recorded them, so constLast
// is the newest event.
QStringList statisticsEvents(const LoopbackHTTPServer& server) {
    QStringList events;
    for (const RecordedHTTPRequest& request : server.requests()) {
        if (request.path == "/api/send") {
            events.append(QString::fromUtf8(request.body));
        }
    }
    return events;
}

class SettingsSheet : public SettingsViewTest {
protected:
    void openSettings() {
        // The window is shown before the sheet is asked for. As in type, a failed assertion here
        // leaves only this helper.
        show();
        call("openSettings");
        ASSERT_TRUE(views_.waitFor("settingsSheet"));
    }
    // Read from the live item each time, so it reflects the layout after a row is added or
    // removed.
    qreal sheetHeight() const { return views_.find("settingsSheet")->height(); }
};

TEST_F(SettingsSheet, eachControlWritesItsPreferenceIntoItsOwnerAndTheStore) {
    ThumbnailSettingsManager& thumbnails = ThumbnailSettingsManager::shared();
    thumbnails.setEnabled(true);
    thumbnails.setCacheLimit(ThumbnailCacheLimit::medium);
    openSettings();
    // The medium limit is shown as "512 MB" before anything is clicked.
    EXPECT_EQ(views_.find("menuPickerValue")->property("text"), "512 MB");

    // In the language picker, segment 0 is Russian and segment 1 English. Each click must reach
    // the shared manager and the store at once.
    views_.clickItem(segment("languagePicker", 0));
    EXPECT_EQ(AppLanguageManager::shared().current(), AppLanguage::russian);
    EXPECT_EQ(preferences_.store().text("selectedAppLanguage"), "russian");
    views_.clickItem(segment("languagePicker", 1));
    EXPECT_EQ(AppLanguageManager::shared().current(), AppLanguage::english);

    // Segment 2 of the theme picker is dark and segment 0 is system.
    views_.clickItem(segment("themePicker", 2));
    EXPECT_EQ(AppThemeManager::shared().current(), AppTheme::dark);
    EXPECT_EQ(preferences_.store().text("selectedAppTheme"), "dark");
    views_.clickItem(segment("themePicker", 0));
    EXPECT_EQ(AppThemeManager::shared().current(), AppTheme::system);

    views_.click("cacheLimitPicker");
    // The menu's options exist only after the picker opens. Option 3 is the extra-large limit,
    // stored as 2048 MB and labelled "2 GB".
    ASSERT_TRUE(views_.waitFor("menuPickerOption3"));
    views_.click("menuPickerOption3");
    EXPECT_EQ(thumbnails.cacheLimit(), ThumbnailCacheLimit::extraLarge);
    EXPECT_EQ(preferences_.store().integer("thumbnailCacheLimitMB"), 2048);
    EXPECT_EQ(views_.find("menuPickerValue")->property("text"), "2 GB");

    // Without thumbnails there is no cache to limit: its row goes and the sheet shrinks.
    const qreal fullHeight = sheetHeight();
    views_.click("thumbnailsSwitch");
    EXPECT_FALSE(thumbnails.isEnabled());
    // Switching thumbnails off is stored under thumbnailPreloadingEnabled.
    EXPECT_EQ(preferences_.store().boolean("thumbnailPreloadingEnabled"), false);
    EXPECT_FALSE(isOpen("thumbnailCacheRow"));
    EXPECT_EQ(sheetHeight(), fullHeight - 69);
    views_.saveScreenshots("settings", "settings-without-thumbnails");
    // Switching back restores the row and the exact earlier height.
    views_.click("thumbnailsSwitch");
    EXPECT_TRUE(thumbnails.isEnabled());
    EXPECT_TRUE(isOpen("thumbnailCacheRow"));
    EXPECT_EQ(sheetHeight(), fullHeight);

    // Closing and opening again shows the shared objects' values: nothing was kept aside.
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("settingsSheet"));
    // Changed on the shared manager while the sheet is closed. The reopened sheet must show "256
    // MB", so it reads the manager when it opens.
    thumbnails.setCacheLimit(ThumbnailCacheLimit::small);
    call("openSettings");
    ASSERT_TRUE(views_.waitFor("settingsSheet"));
    EXPECT_EQ(views_.find("menuPickerValue")->property("text"), "256 MB");
    views_.saveScreenshots("settings", "settings");
}

TEST_F(SettingsSheet, verifyCopiesIsOffByDefaultAndItsSwitchIsStoredAndReadBack) {
    // A freshly built setting reads the store, and with nothing written it is off.
    EXPECT_FALSE(CopyVerificationSetting().isEnabled());
    CopyVerificationSetting& verification = CopyVerificationSetting::shared();
    // The shared instance is set off explicitly so the switch starts unchecked whatever it held
    // before.
    verification.setEnabled(false);
    openSettings();
    EXPECT_EQ(views_.find("verifyCopiesSwitch")->property("checked"), false);

    // One click turns the shared setting on and writes verifiesCopies to the store.
    views_.click("verifyCopiesSwitch");
    EXPECT_TRUE(verification.isEnabled());
    EXPECT_EQ(preferences_.store().boolean("verifiesCopies"), true);
    // A fresh reader of the same store, as the next start of the application sees it.
    EXPECT_TRUE(CopyVerificationSetting().isEnabled());
    EXPECT_EQ(views_.find("verifyCopiesSwitch")->property("checked"), true);
    views_.saveScreenshots("settings", "settings-verify-copies");

    views_.click("verifyCopiesSwitch");
    EXPECT_FALSE(verification.isEnabled());
    EXPECT_FALSE(CopyVerificationSetting().isEnabled());
}

TEST_F(SettingsSheet, verifyCopiesSaysWhenThePhoneHasNoDigestTool) {
    CopyVerificationSetting& verification = CopyVerificationSetting::shared();
    // Marking the digest tools missing changes the row's subtitle. The language is then switched
    // with the sheet open, so the subtitle must follow the current language live.
    verification.setUnavailableOnPhone(true);
    openSettings();
    const struct {
        AppLanguage language;
        const char* subtitle;
    } cases[] = {
        {AppLanguage::english,
         "Not available on this phone: it has no sha256sum, sha1sum or md5sum"},
        {AppLanguage::russian,
         "Недоступно на этом телефоне: в нём нет sha256sum, sha1sum и md5sum"},
    };
    for (const auto& c : cases) {
        AppLanguageManager::shared().setCurrent(c.language);
        EXPECT_EQ(views_.find("verifyCopiesRow")->property("subtitle").toString(),
                  QString::fromUtf8(c.subtitle));
    }
    views_.saveScreenshots("settings", "settings-verify-copies-unavailable");
    // English and availability are restored on the shared objects, after which the subtitle
    // returns to its usual text.
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    verification.setUnavailableOnPhone(false);
    EXPECT_EQ(views_.find("verifyCopiesRow")->property("subtitle").toString(),
              "Compare each file's checksum after it is copied");
}

TEST_F(SettingsSheet, statisticsSwitchSetsTheConsentAndOnlyAGrantedOneReportsSettings) {
    // An undecided consent shows the switch unchecked, and the first click grants it and stores
    // "granted".
    AppAnalytics::shared().setConsent(AnalyticsConsent::undecided);
    openSettings();
    EXPECT_FALSE(views_.find("statisticsSwitch")->property("checked").toBool());

    views_.click("statisticsSwitch");
    EXPECT_EQ(AppAnalytics::shared().consent(), AnalyticsConsent::granted);
    EXPECT_EQ(preferences_.store().text("analyticsConsent"), "granted");
    // Waits for the first request the grant sends before any setting changes.
    server_.waitForRequests(1);
    views_.clickItem(segment("languagePicker", 0));
    // Events are sent asynchronously, so the test waits up to 5000 ms for a setting_changed body,
    // then checks that the newest one names the language and its new value.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statisticsEvents(server_).join('\n').contains("setting_changed"); }, 5000));
    const QString reported = statisticsEvents(server_).constLast();
    EXPECT_TRUE(reported.contains("\"language\"")) << reported.toStdString();
    EXPECT_TRUE(reported.contains("\"russian\"")) << reported.toStdString();
    views_.clickItem(segment("languagePicker", 1));
    // Switching back to English must produce a newer event naming "english".
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return statisticsEvents(server_).constLast().contains("\"english\""); }, 5000));

    views_.click("statisticsSwitch");
    EXPECT_EQ(AppAnalytics::shared().consent(), AnalyticsConsent::denied);
    EXPECT_FALSE(views_.find("statisticsSwitch")->property("checked").toBool());
    // The count after the denial marks where later events start, and mid(sent) below looks only at
    // what came after it.
    const qsizetype sent = statisticsEvents(server_).size();

    // Denied: the theme is still changed and stored, and nothing is sent about it. A consent
    // given again sends this run's launch, which would follow a report of the theme.
    views_.clickItem(segment("themePicker", 2));
    EXPECT_EQ(preferences_.store().text("selectedAppTheme"), "dark");
    views_.clickItem(segment("themePicker", 1));
    // The consent is granted again only after both theme changes, so anything sent about them
    // would have to appear after the mark.
    views_.click("statisticsSwitch");
    // Waits for two requests beyond those already recorded. It then checks that events were sent
    // after the mark and that none of them is setting_changed.
    server_.waitForRequests(server_.requests().size() + 2);
    ASSERT_GT(statisticsEvents(server_).size(), sent);
    EXPECT_FALSE(statisticsEvents(server_).mid(sent).join('\n').contains("setting_changed"));
    // The switch is turned off again, leaving the consent denied.
    views_.click("statisticsSwitch");
}

// Files of `size` bytes that take no room on disk, the first one the oldest.
void writeCacheFiles(const QString& folder, const QList<qint64>& sizes) {
    // Times start a day back and rise by one minute per index, so entry0 is the oldest. resize
    // sets the length without writing data, and each ASSERT leaves only this helper on failure.
    const QDateTime start = QDateTime::currentDateTime().addDays(-1);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        QFile file(QDir(folder).filePath(QStringLiteral("entry%1.jpg").arg(i)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(sizes[i]));
        ASSERT_TRUE(file.setFileTime(start.addSecs(i * 60), QFileDevice::FileModificationTime));
    }
}

TEST_F(SettingsSheet, theCacheRowShowsTheUsageTrimsToTheChosenLimitAndClears) {
    ThumbnailSettingsManager::shared().setEnabled(true);
    ThumbnailSettingsManager::shared().setCacheLimit(ThumbnailCacheLimit::extraLarge);
    ThumbnailCache& cache = ThumbnailCache::shared();
    const QString folder = cache.directory();
    // The cache folder may appear after the call returns, so the test waits for it before writing
    // into it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QDir(folder).exists(); }, 5000));
    // Two files of 200,000,000 bytes give the 400,000,000 the row must report.
    writeCacheFiles(folder, {200'000'000, 200'000'000});

    openSettings();
    const auto usage = [&] {
        return findIn(views_.find("thumbnailCacheRow"), "settingsRowSubtitle")
            ->property("text")
            .toString();
    };
    // Usage is measured asynchronously, so the test waits for the total before reading the
    // subtitle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.diskUsageBytes() == 400'000'000; }, 5000));
    EXPECT_EQ(usage(), "Used: " + formatByteCount(400'000'000));

    // 256 MB holds only one of them: the older goes.
    views_.click("cacheLimitPicker");
    ASSERT_TRUE(views_.waitFor("menuPickerOption0"));
    // Option 0 is the 256 MB limit. 400,000,000 bytes exceed it and 200,000,000 fit, so only
    // entry0, the older, is removed and entry1 stays.
    views_.click("menuPickerOption0");
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.diskUsageBytes() == 200'000'000; }, 5000));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"entry1.jpg"}));
    EXPECT_EQ(usage(), "Used: " + formatByteCount(200'000'000));

    // Clearing removes every file, and the subtitle shows zero in the same format formatByteCount
    // gives.
    views_.click("clearCacheButton");
    ASSERT_TRUE(QTest::qWaitFor([&] { return cache.diskUsageBytes() == 0; }, 5000));
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(usage(), "Used: " + formatByteCount(0));
}

TEST_F(SettingsSheet, exportSavesTheSessionWhereTheSaveDialogSaysAndReportsTheOutcome) {
    openSettings();
    // The temporary folder and the saved report are removed when target goes out of scope.
    QTemporaryDir target;
    const QString saved = QDir(target.path()).filePath("report.log");

    views_.click("exportDiagnosticsButton");
    QFileDialog* dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    // The dialog proposes a name containing "Pavrel-Diagnostics-" before anything is typed.
    EXPECT_TRUE(dialog->selectedFiles().value(0).contains("Pavrel-Diagnostics-"));
    type(dialog, saved);
    // QFileDialog overrides accept as protected, so the call goes through QDialog's public accept.
    // Virtual dispatch still runs the file dialog's own handling of the typed name.
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(views_.waitFor("diagnosticsAlert"));
    EXPECT_EQ(views_.text("alertTitle"), "Diagnostics");
    EXPECT_EQ(views_.text("alertMessage"), "Diagnostic report saved.");
    // A non-empty file at the typed path shows the session was written there.
    EXPECT_TRUE(QFile(saved).size() > 0);
    // The message follows the interface language while it is shown.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    // The shown message switches to Russian with the alert still open, then back to English.
    EXPECT_EQ(views_.text("alertMessage"), "Диагностический отчёт сохранён.");
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    views_.saveScreenshots("settings", "settings-export-saved");
    views_.click("diagnosticsAlertOK");
    ASSERT_TRUE(waitUntilClosed("diagnosticsAlert"));
    // Closing the alert with OK leaves the settings sheet open.
    EXPECT_TRUE(isOpen("settingsSheet"));

    // A folder that is not there cannot take the report.
    views_.click("exportDiagnosticsButton");
    dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    // The folder "missing" does not exist inside the temporary folder, so writing fails and the
    // failure alert appears.
    type(dialog, QDir(target.path()).filePath("missing/report.log"));
    static_cast<QDialog*>(dialog)->accept();
    ASSERT_TRUE(views_.waitFor("diagnosticsAlert"));
    EXPECT_EQ(views_.text("alertMessage"), "Could not save the diagnostic report.");

    // Escape answers the alert only; the next Escape closes the sheet.
    views_.key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntilClosed("diagnosticsAlert"));
    EXPECT_TRUE(isOpen("settingsSheet"));

    // A cancelled dialog ends the export silently.
    views_.click("exportDiagnosticsButton");
    dialog = waitForSaveDialog();
    ASSERT_NE(dialog, nullptr);
    // Rejecting the dialog ends the export with no alert.
    dialog->reject();
    // The sheet's item belongs to the popup, which holds the model.
    QObject* sheetModel =
        views_.find("settingsSheet")->parent()->property("model").value<QObject*>();
    ASSERT_NE(sheetModel, nullptr);
    // The model's isExporting flag is polled, with qWaitFor's default timeout, until the export
    // has ended. Only then does the missing alert show that none will come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !sheetModel->property("isExporting").toBool(); }));
    EXPECT_FALSE(isOpen("diagnosticsAlert"));

    // The window has the keyboard again once the dialog is gone, as the desktop gives it back.
    views_.window()->requestActivate();
    // Escape is only delivered once the window is active again.
    ASSERT_TRUE(QTest::qWaitForWindowActive(views_.window()));
    views_.key(Qt::Key_Escape);
    EXPECT_TRUE(waitUntilClosed("settingsSheet"));
}

TEST_F(SettingsSheet, aSessionThatCannotBeReadIsReportedWithoutAskingWhereToSave) {
    openSettings();
    // Removing the current log leaves nothing to export. The failure alert must come without any
    // visible file dialog, which the loop checks for every top-level widget.
    ASSERT_TRUE(QFile::remove(DiagnosticLogger::shared().currentLogPath()));
    views_.click("exportDiagnosticsButton");
    ASSERT_TRUE(views_.waitFor("diagnosticsAlert"));
    EXPECT_EQ(views_.text("alertMessage"), "Could not save the diagnostic report.");
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(qobject_cast<QFileDialog*>(widget) && widget->isVisible());
    }
}

} // namespace
