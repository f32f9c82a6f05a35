// The release check against a small HTTP server on loopback: which dialog each answer
// brings, automatic against user-initiated checks, the dismissed version, the web site it
// opens, the diagnostic events and overlapping requests.
#include "DiagnosticLogWatch.h"
#include "LoopbackHTTPServer.h"
#include "OpenedWebPages.h"
#include "async/BlockingWait.h"
#include "async/Spawn.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"
#include "settings/ProductWebsite.h"
#include "settings/UpdateChecker.h"

#include <gtest/gtest.h>

namespace {

// Stands in for the dialogs: each requested kind is appended to shown and answer is returned at
// once with co_return, so a check completes without any window.
class ScriptedUpdateDialogs : public UpdateDialogPresenter {
public:
    Task<UpdateDialogResult> showUpdateDialog(const UpdateDialogKind& kind) override {
        shown.append(kind);
        co_return answer;
    }

    // Defaults to dismissed, the answer that stores the offered version as declined.
    UpdateDialogResult answer = UpdateDialogResult::dismissed;
    QList<UpdateDialogKind> shown;
};

const QByteArray manifestPath = "/downloads/latest.json";

class UpdateCheckerTest : public testing::Test {
protected:
    UpdateCheckerTest() {
        // Members, checker_ included, are built before this body runs, so the checker must read
        // the site address when it checks. anUnreachableSiteFailsTheCheck relies on the same thing
        // when it changes the address later.
        qputenv("PAVREL_SITE_URL", server_.url().toString().toUtf8());
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
    }
    // Unset so other tests see the default site.
    ~UpdateCheckerTest() override { qunsetenv("PAVREL_SITE_URL"); }

    void serveManifest(const QByteArray& json, int status = 200) {
        server_.respond(manifestPath, {status, json, {}});
    }

    // blockingWait runs the coroutine to its end, so the dialog list and the log are complete when
    // it returns.
    void check(bool userInitiated) { blockingWait(checker_.check(userInitiated)); }

    FreshPreferences preferences_;
    LoopbackHTTPServer server_;
    OpenedWebPages pages_;
    ScriptedUpdateDialogs dialogs_;
    // The installed version is fixed at "1.42" for every check.
    UpdateChecker checker_{dialogs_, [] { return QStringLiteral("1.42"); }};
};

// Automatic checks show a dialog only for a newer release, while asked checks also show
// up-to-date. "1.9" counts as older since 9 < 42, and "next" reads as 0. Any non-200 status fails
// with bad_server_response even with a valid body, and a body that does not decode fails with
// undecodable_manifest. A failed automatic check shows nothing but still logs.
TEST_F(UpdateCheckerTest, eachAnswerBringsItsDialogAndOnlyAUserInitiatedCheckReportsNothingNew) {
    struct Case {
        const char* reason;
        QByteArray manifest;
        int status;
        bool userInitiated;
        QList<UpdateDialogKind> shown;
        QStringList events;
    };
    // Each failure keeps its own category in the log.
    const auto failedEvent = [](const QString& category) {
        return "update.check_failed error_code=" + category +
               " error_type=UpdateCheckError operation=update_check";
    };
    const Case cases[] = {
        {"same version, asked",
         R"({"version": "1.42"})",
         200,
         true,
         {UpdateDialogKind::upToDate("1.42")},
         {"update.checked current=1.42 latest=1.42 newer=false"}},
        {"same version, automatic",
         R"({"version": "1.42"})",
         200,
         false,
         {},
         {"update.checked current=1.42 latest=1.42 newer=false"}},
        {"older release, asked",
         R"({"version": "1.9"})",
         200,
         true,
         {UpdateDialogKind::upToDate("1.42")},
         {"update.checked current=1.42 latest=1.9 newer=false"}},
        {"version that is no number",
         R"({"version": "next"})",
         200,
         true,
         {UpdateDialogKind::upToDate("1.42")},
         {"update.checked current=1.42 latest=next newer=false"}},
        {"newer, automatic",
         R"({"version": "1.43"})",
         200,
         false,
         {UpdateDialogKind::available("1.43", std::nullopt, "1.42")},
         {"update.checked current=1.42 latest=1.43 newer=true"}},
        {"newer with a date",
         R"({"version": "2.0", "date": "2024-05-01T12:00:00Z"})",
         200,
         true,
         {UpdateDialogKind::available("2.0", "released May 1, 2024", "1.42")},
         {"update.checked current=1.42 latest=2.0 newer=true"}},
        {"newer with a date but no time",
         R"({"version": "1.43", "date": "2024-05-01"})",
         200,
         false,
         {UpdateDialogKind::available("1.43", std::nullopt, "1.42")},
         {"update.checked current=1.42 latest=1.43 newer=true"}},
        {"not found, asked",
         "missing",
         404,
         true,
         {UpdateDialogKind::failed()},
         {failedEvent("bad_server_response")}},
        {"not found, automatic", "missing", 404, false, {}, {failedEvent("bad_server_response")}},
        {"server error with a manifest",
         R"({"version": "1.43"})",
         500,
         true,
         {UpdateDialogKind::failed()},
         {failedEvent("bad_server_response")}},
        {"not a manifest",
         "<html></html>",
         200,
         true,
         {UpdateDialogKind::failed()},
         {failedEvent("undecodable_manifest")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Fresh preferences for each case: the default answer stores the offered version as
        // declined. Without them, once "newer, automatic" stores 1.43, the later automatic 1.43
        // case would show no dialog.
        FreshPreferences preferences;
        dialogs_.shown.clear();
        serveManifest(c.manifest, c.status);
        // Made after the manifest is served, so it sees only this check's events.
        const DiagnosticLogWatch log;
        check(c.userInitiated);
        EXPECT_EQ(dialogs_.shown, c.shown);
        EXPECT_EQ(log.events(), c.events);
        // Each check, failed or not, clears the running flag.
        EXPECT_FALSE(checker_.isChecking());
    }
    // No case answers primary, so no page opens.
    EXPECT_TRUE(pages_.urls().isEmpty());
}

TEST_F(UpdateCheckerTest, laterSilencesAutomaticChecksForExactlyThatVersion) {
    serveManifest(R"({"version": "1.43"})");
    // The answer is dismissed by default, so 1.43 is stored as declined.
    check(false);
    ASSERT_EQ(dialogs_.shown.size(), 1);
    EXPECT_EQ(preferences_.store().text("updateDismissedVersion"), "1.43");

    // The same version again from an automatic check stays silent.
    check(false);
    EXPECT_EQ(dialogs_.shown.size(), 1);

    // The user asks: the dialog comes again, and "Open Website" opens the site's page.
    dialogs_.answer = UpdateDialogResult::primary;
    check(true);
    EXPECT_EQ(dialogs_.shown.size(), 2);
    EXPECT_EQ(pages_.urls(), QList<QUrl>{server_.url("/en/")});
    // Opening the site leaves the declined version as it was.
    EXPECT_EQ(preferences_.store().text("updateDismissedVersion"), "1.43");

    // A later release is offered again, even by an automatic check.
    serveManifest(R"({"version": "1.43.1"})");
    dialogs_.answer = UpdateDialogResult::dismissed;
    // 1.43.1 beats 1.43 because its extra piece, 1, is above the missing piece's 0. So the
    // automatic check offers it, and the dismissal replaces the stored version.
    check(false);
    EXPECT_EQ(dialogs_.shown.size(), 3);
    EXPECT_EQ(preferences_.store().text("updateDismissedVersion"), "1.43.1");
}

TEST_F(UpdateCheckerTest, theWebSiteOpensInTheInterfaceLanguage) {
    serveManifest(R"({"version": "1.43"})");
    dialogs_.answer = UpdateDialogResult::primary;
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    // The page follows the language current during the check. The later openProductWebsite call
    // uses English.
    check(true);
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    openProductWebsite();
    EXPECT_EQ(pages_.urls(), (QList<QUrl>{server_.url("/ru/"), server_.url("/en/")}));
}

TEST_F(UpdateCheckerTest, anUnreachableSiteFailsTheCheck) {
    QTcpServer closed;
    // listen picks a free port and close frees it, so the connection is refused and the check
    // fails with network_error.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    qputenv("PAVREL_SITE_URL", QByteArray("http://127.0.0.1:") + QByteArray::number(port));

    const DiagnosticLogWatch log;
    check(true);
    EXPECT_EQ(dialogs_.shown, QList{UpdateDialogKind::failed()});
    EXPECT_EQ(log.events(), QStringList{"update.check_failed error_code=network_error "
                                        "error_type=UpdateCheckError operation=update_check"});
}

TEST_F(UpdateCheckerTest, aRequestWhileACheckRunsDoesNothing) {
    serveManifest(R"({"version": "1.43"})");
    // spawn starts the check without waiting. isChecking is already true, so the flag is set
    // before the check first suspends.
    const TaskHandle<void> first = spawn(checker_.check(false));
    EXPECT_TRUE(checker_.isChecking());

    // Both the awaited asked check and startCheck return without a request or a dialog while the
    // first check runs.
    check(true);
    checker_.startCheck(true);
    blockingWait(first);

    // Only the first check reached the server and showed the newer release.
    EXPECT_EQ(server_.requests().size(), 1);
    EXPECT_EQ(dialogs_.shown, QList{UpdateDialogKind::available("1.43", std::nullopt, "1.42")});
    EXPECT_FALSE(checker_.isChecking());

    // Once it has ended, the next request runs.
    checker_.startCheck(true);
    // startCheck sets the flag at once, and waitForRequests(2) then lets its request reach the
    // server before the test ends.
    EXPECT_TRUE(checker_.isChecking());
    server_.waitForRequests(2);
}

TEST_F(UpdateCheckerTest, theManifestIsFetchedFreshWithAPlainGet) {
    serveManifest(R"({"version": "1.42"})");
    check(true);
    check(true);
    // Two checks make two requests, so nothing is answered from a cache. The second is still a GET
    // of the manifest path.
    ASSERT_EQ(server_.requests().size(), 2);
    EXPECT_EQ(server_.requests()[1].method, "GET");
    EXPECT_EQ(server_.requests()[1].path, manifestPath);
}

} // namespace
