// The statistics question in the real window: shown on the connection screen while the user
// has not answered, never over the start-up screens or the browser; each answer is stored
// and ends the question for later launches, and the privacy page leaves it open.
#include "LoopbackHTTPServer.h"
#include "OpenedWebPages.h"
#include "QmlViewHarness.h"
#include "ScriptedDeviceRepository.h"
#include "app/AppViewModel.h"
#include "app/StatisticsConsentPrompt.h"
#include "async/ManualClock.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"
#include "statistics/AppAnalytics.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include <memory>

// Imports the statically linked QML modules, so `Main.qml` and the modules it uses resolve when
// the window loads.
Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)

namespace {

// Reports whatever result it was built with. This lets a test choose between the valid path and an
// integrity failure.
class FixedIntegrity : public ADBIntegrityChecking {
public:
    explicit FixedIntegrity(ADBIntegrityResult result) : result_(result) {}
    ADBIntegrityResult verify() const override { return result_; }

private:
    ADBIntegrityResult result_;
};

const AndroidDevice phone{"R58M123", "Pixel 7", AndroidDevice::State::connected,
                          ConnectionMethod::usb};

using Route = AppViewModel::Route;

class ConsentQuestion : public testing::Test {
protected:
    ConsentQuestion() {
        // Every statistics request gets a 200 reply with an empty JSON object.
        server_.respond("/api/send", {200, "{}", {}});
        // Points statistics at the loopback server and the site at a fixed base. Both are read
        // from the environment and removed again in the destructor.
        qputenv("PAVREL_STATS_URL", server_.url("/api/send").toString().toUtf8());
        qputenv("PAVREL_SITE_URL", "https://pavrel.example");
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        // The application's one statistics object, as the window uses it.
        AppAnalytics::shared().setConsent(AnalyticsConsent::undecided);
        repository_.attached = {phone};
        repository_.folders["/sdcard"];
    }
    ~ConsentQuestion() override {
        qunsetenv("PAVREL_STATS_URL");
        qunsetenv("PAVREL_SITE_URL");
    }

    // Builds a new view model with the given integrity result and loads the real main window on
    // it. Until this is called, `viewModel_` is empty.
    void show(ADBIntegrityResult integrity = ADBIntegrityValid{}) {
        viewModel_ = std::make_unique<AppViewModel>(
            repository_, std::make_shared<FixedIntegrity>(integrity), clock_);
        ASSERT_TRUE(views_.loadUrl(
            QUrl("qrc:/Pavrel/Main.qml"),
            {{"viewModel", QVariant::fromValue(static_cast<QObject*>(viewModel_.get()))}}));
    }
    bool waitForRoute(Route route) {
        // Waits up to ten seconds for the route.
        return QTest::qWaitFor([&] { return viewModel_->route() == route; }, 10000);
    }
    // The question counts as shown while an object with that name exists in the window.
    bool questionShown() const { return views_.find("statisticsConsentAlert") != nullptr; }
    // The event names the statistics endpoint received, "" for a page view, in name order.
    QStringList sentEvents() const {
        QStringList names;
        for (const RecordedHTTPRequest& request : server_.requests()) {
            names.append(QJsonDocument::fromJson(request.body)
                             .object()
                             .value("payload")
                             .toObject()
                             .value("name")
                             .toString());
        }
        names.sort();
        return names;
    }
    bool questionGone() const {
        // Gives the closing question up to three seconds to leave the window.
        return QTest::qWaitFor([&] { return !questionShown(); }, 3000);
    }

    FreshPreferences preferences_;
    LoopbackHTTPServer server_;
    OpenedWebPages pages_;
    ScriptedDeviceRepository repository_;
    ManualClock clock_;
    std::unique_ptr<AppViewModel> viewModel_;
    // Declared last, so it is destroyed first, before the view model its window was given.
    QmlViewHarness views_;
};

TEST_F(ConsentQuestion, allowIsStoredSendsTheLaunchAndNeverAsksAgain) {
    show();
    ASSERT_TRUE(waitForRoute(Route::Connection));
    ASSERT_TRUE(views_.waitFor("statisticsConsentAlert"));
    EXPECT_EQ(views_.text("alertTitle"), "Help improve Pavrel?");
    // Saves screenshots of the open question.
    views_.saveScreenshots("app", "statistics-consent");

    // Allow closes the question, stores `granted`, and makes this run's launch requests go out.
    views_.click("allowStatisticsButton");
    EXPECT_TRUE(questionGone());
    EXPECT_EQ(preferences_.store().text("analyticsConsent"), "granted");
    // The launch of this run is counted as soon as consent is given.
    server_.waitForRequests(3);

    // A later launch of the window does not ask.
    QmlViewHarness again;
    // A second window on the same view model stands for a later launch.
    ASSERT_TRUE(again.loadUrl(
        QUrl("qrc:/Pavrel/Main.qml"),
        {{"viewModel", QVariant::fromValue(static_cast<QObject*>(viewModel_.get()))}}));
    // The question would open from the window's bindings as it loads.
    QCoreApplication::processEvents();
    EXPECT_EQ(again.find("statisticsConsentAlert"), nullptr);
}

// Escape answers as Don't Send (`denied`) and Return as Allow (`granted`).
TEST_F(ConsentQuestion, keysAnswerAsTheButtons) {
    const struct {
        const char* name;
        Qt::Key key;
        const char* stored;
    } cases[] = {
        {"Escape is Don’t Send", Qt::Key_Escape, "denied"},
        {"Return is Allow", Qt::Key_Return, "granted"},
    };
    show();
    ASSERT_TRUE(waitForRoute(Route::Connection));
    for (const auto& answer : cases) {
        // Resetting the answer before each key brings the question back in the same window,
        // without reloading it.
        AppAnalytics::shared().setConsent(AnalyticsConsent::undecided);
        ASSERT_TRUE(views_.waitFor("statisticsConsentAlert")) << answer.name;
        views_.key(answer.key);
        EXPECT_TRUE(questionGone()) << answer.name;
        EXPECT_EQ(preferences_.store().text("analyticsConsent"), answer.stored) << answer.name;
    }
}

TEST_F(ConsentQuestion, dontSendIsStoredAndSendsNothing) {
    show();
    ASSERT_TRUE(waitForRoute(Route::Connection));
    ASSERT_TRUE(views_.waitFor("statisticsConsentAlert"));
    // The button text is compared with its typographic apostrophe exactly.
    EXPECT_EQ(views_.text("declineStatisticsButton"), QString::fromUtf8("Don’t Send"));
    views_.click("declineStatisticsButton");
    EXPECT_TRUE(questionGone());
    EXPECT_EQ(preferences_.store().text("analyticsConsent"), "denied");
    // A consent given later sends this run's launch: only it arrives.
    AppAnalytics::shared().setConsent(AnalyticsConsent::granted);
    server_.waitForRequests(3);
    EXPECT_EQ(sentEvents(), QStringList({"", "app_launched", "first_launch"}));
    // Leaves the shared statistics object denied, so nothing more is sent after this test.
    AppAnalytics::shared().setConsent(AnalyticsConsent::denied);
}

TEST_F(ConsentQuestion, privacyPolicyOpensThePageInTheInterfaceLanguageAndTheQuestionStays) {
    show();
    ASSERT_TRUE(waitForRoute(Route::Connection));
    ASSERT_TRUE(views_.waitFor("statisticsConsentAlert"));
    views_.click("privacyPolicyButton");
    // Switching the language while the question is open changes the button's text. The second
    // click then opens the Russian page.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    EXPECT_EQ(views_.text("privacyPolicyButton"), QString::fromUtf8("Политика конфиденциальности"));
    views_.click("privacyPolicyButton");
    AppLanguageManager::shared().setCurrent(AppLanguage::english);

    // One page is opened per click, in the language that was current at that click.
    EXPECT_EQ(pages_.urls(), QList<QUrl>({QUrl("https://pavrel.example/en/privacy.html"),
                                          QUrl("https://pavrel.example/ru/privacy.html")}));
    // Opening the page neither closes the question nor stores an answer.
    EXPECT_TRUE(views_.isFullyOpen("statisticsConsentAlert"));
    EXPECT_FALSE(preferences_.store().contains("analyticsConsent"));
}

TEST_F(ConsentQuestion, neverOverTheIntegrityFailure) {
    // A checksum mismatch sends the window to the integrity-failure route instead of the
    // connection screen.
    show(ADBIntegrityFailure::checksumMismatch);
    ASSERT_TRUE(waitForRoute(Route::IntegrityFailure));
    // The question would open from the route's bindings.
    QCoreApplication::processEvents();
    EXPECT_FALSE(questionShown());
}

TEST_F(ConsentQuestion, leavesWithTheConnectionScreenAndComesBackWithIt) {
    show();
    ASSERT_TRUE(waitForRoute(Route::Connection));
    ASSERT_TRUE(views_.waitFor("statisticsConsentAlert"));
    // Choosing the phone moves the window to the browser, and the unanswered question closes with
    // the connection screen.
    viewModel_->connectionViewModel()->selectDevice(phone);
    ASSERT_TRUE(waitForRoute(Route::Files));
    EXPECT_TRUE(questionGone()) << "not over the browser";

    // Disconnecting returns to the connection screen, and the question opens again because it is
    // still unanswered.
    viewModel_->fileBrowserViewModel()->disconnect();
    ASSERT_TRUE(waitForRoute(Route::Connection));
    EXPECT_TRUE(views_.waitFor("statisticsConsentAlert"));
    EXPECT_FALSE(preferences_.store().contains("analyticsConsent"));
}

// The privacy page is the site base from the environment, followed by the language folder and
// `privacy.html`. A base that has a path and a trailing slash keeps its path, and the language
// folder goes after it.
TEST(StatisticsConsentPrompt, privacyPageSitsUnderTheSitesLanguageFolder) {
    const struct {
        const char* site;
        AppLanguage language;
        const char* page;
    } cases[] = {
        {"https://pavrel.app", AppLanguage::english, "https://pavrel.app/en/privacy.html"},
        {"https://pavrel.app", AppLanguage::russian, "https://pavrel.app/ru/privacy.html"},
        {"http://127.0.0.1:8080/site/", AppLanguage::english,
         "http://127.0.0.1:8080/site/en/privacy.html"},
    };
    for (const auto& site : cases) {
        qputenv("PAVREL_SITE_URL", site.site);
        EXPECT_EQ(StatisticsConsentPrompt::privacyPolicyURL(site.language), QUrl(site.page))
            << site.site;
    }
    // Removes the variable so the last case's site does not reach later tests.
    qunsetenv("PAVREL_SITE_URL");
}

} // namespace
