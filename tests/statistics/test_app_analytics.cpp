// The statistics object against a small HTTP server on loopback: what a launch sends, the
// consent rule, the exact request body and headers, and what is kept in the preferences.
#include "LoopbackHTTPServer.h"
#include "interface/AppLanguageManager.h"
#include "platform/AppVersion.h"
#include "platform/FreshPreferences.h"
#include "statistics/AnalyticsRequest.h"
#include "statistics/AppAnalytics.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Builds the fields that every payload shares. A page view carries only these, and named events
// add "name" and "data" on top, so the tests can compare whole payload objects for equality
// instead of checking single keys.
const QJsonObject pageViewPayload(const QString& language) {
    return {{"website", "5e0c3b7a-91d4-4f2e-b6a8-1c7d9e2f0a34"},
            {"hostname", "app.pavrel.Pavrel"},
            {"url", "/app"},
            {"title", "Pavrel"},
            {"language", language}};
}

// Each test gets fresh preferences and its own loopback server, which answers every POST to
// /api/send with status 200 and an empty JSON object. The interface language starts as English, so
// app_language defaults to "en".
class AppAnalyticsTest : public testing::Test {
protected:
    AppAnalyticsTest() {
        server_.respond("/api/send", {200, "{}", {}});
        // Set in the constructor, so the URL is already in place before any test builds an
        // AppAnalytics.
        qputenv("PAVREL_STATS_URL", server_.url("/api/send").toString().toUtf8());
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
    }
    // Unset so that tests run after this one don't inherit a URL whose server is gone.
    ~AppAnalyticsTest() override { qunsetenv("PAVREL_STATS_URL"); }

    // The clock lambda reads now_ through `this` on each call, so a test can move now_ between
    // instances. The preferred-language list is copied in, and its first entry shows up as the
    // payload's "language".
    std::unique_ptr<AppAnalytics> makeAnalytics(QStringList languages = {"en-US"}) {
        return std::make_unique<AppAnalytics>([this] { return now_; },
                                              [languages] { return languages; });
    }

    Preferences& defaults() { return preferences_.store(); }

    // The payload of every request that came in, keyed by event name ("" for a page view).
    QMap<QString, QJsonObject> payloadsByName() const {
        // QMap::insert replaces an existing key, so two requests with the same name keep only the
        // later payload. Tests that need counts use server_.requests() instead. A page view has no
        // "name", which gives the key "".
        QMap<QString, QJsonObject> payloads;
        for (const RecordedHTTPRequest& request : server_.requests()) {
            const QJsonObject body = QJsonDocument::fromJson(request.body).object();
            const QJsonObject payload = body.value("payload").toObject();
            payloads.insert(payload.value("name").toString(), payload);
        }
        return payloads;
    }

    // Sender fields every named event carries, plus `fields`.
    static QJsonObject eventData(const QJsonObject& fields, const QString& appLanguage = "en") {
        QJsonObject data = fields;
        data.insert("app_version", displayVersion());
        data.insert("macos", operatingSystemVersionText());
        data.insert("app_language", appLanguage);
        return data;
    }

    FreshPreferences preferences_;
    LoopbackHTTPServer server_;
    // A fixed local time. Tests move it with addDays to act out later launches.
    QDateTime now_{QDate(2024, 5, 1), QTime(9, 30), Qt::LocalTime};
};

// The first construction drops the stored install identifier and records now_ as the install date.
// A second construction 40 days later leaves that date unchanged.
TEST_F(AppAnalyticsTest, startForgetsTheRetiredInstallIdentifierAndDatesTheInstallationOnce) {
    defaults().setText("analyticsInstallID", "8F14E45F-CEEA-467F-A0E6-7A1B2C3D4E5F");
    auto first = makeAnalytics();
    EXPECT_FALSE(defaults().contains("analyticsInstallID"));
    EXPECT_EQ(defaults().date("analyticsInstallDate"), now_);

    const QDateTime installed = now_;
    now_ = now_.addDays(40);
    auto later = makeAnalytics();
    EXPECT_EQ(defaults().date("analyticsInstallDate"), installed);
}

TEST_F(AppAnalyticsTest, startReadsTheStoredConsent) {
    // Only the exact lowercase raw values are recognised. A missing key and the capitalised
    // "Granted" both read as undecided.
    const std::pair<std::optional<QString>, AnalyticsConsent> cases[] = {
        {std::nullopt, AnalyticsConsent::undecided}, {"granted", AnalyticsConsent::granted},
        {"denied", AnalyticsConsent::denied},        {"undecided", AnalyticsConsent::undecided},
        {"Granted", AnalyticsConsent::undecided},
    };
    for (const auto& [stored, consent] : cases) {
        SCOPED_TRACE(stored.value_or("(nothing)").toStdString());
        // The cases share one preference store, so each case overwrites or removes the key before
        // it builds a new instance.
        stored ? defaults().setText("analyticsConsent", *stored)
               : defaults().remove("analyticsConsent");
        EXPECT_EQ(makeAnalytics()->consent(), consent);
    }
}

// With consent granted and empty preferences, one appLaunched track yields three POSTs: a page
// view, first_launch and app_launched.
TEST_F(AppAnalyticsTest, aFirstLaunchSendsPageViewFirstLaunchAndAppLaunchedWithExactBodies) {
    defaults().setText("analyticsConsent", "granted");
    auto analytics = makeAnalytics();
    analytics->track(AnalyticsEvent::appLaunched());
    // Requests go out asynchronously, so the test waits until all three have arrived before it
    // inspects them.
    server_.waitForRequests(3);

    ASSERT_EQ(server_.requests().size(), 3);
    for (const RecordedHTTPRequest& request : server_.requests()) {
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.path, "/api/send");
        EXPECT_EQ(request.headers.value("content-type"), "application/json");
        EXPECT_EQ(request.headers.value("user-agent"),
                  "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) Pavrel/" +
                      displayVersion().toUtf8());
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        // QJsonObject::keys() is sorted, so this also proves the body has no keys besides these
        // two.
        EXPECT_EQ(body.keys(), (QStringList{"payload", "type"}));
        EXPECT_EQ(body.value("type"), "event");
    }

    QJsonObject firstLaunch = pageViewPayload("en-US");
    firstLaunch.insert("name", "first_launch");
    firstLaunch.insert("data", eventData({}));
    QJsonObject appLaunched = pageViewPayload("en-US");
    appLaunched.insert("name", "app_launched");
    appLaunched.insert(
        "data",
        eventData({{"first_today", "true"}, {"first_this_month", "true"}, {"since_install", "0"}}));
    const QMap<QString, QJsonObject> expected{{"", pageViewPayload("en-US")},
                                              {"first_launch", firstLaunch},
                                              {"app_launched", appLaunched}};
    // Comparing maps makes the order in which the three requests arrived irrelevant.
    EXPECT_EQ(payloadsByName(), expected);

    EXPECT_EQ(defaults().boolean("analyticsFirstLaunchSent"), true);
    EXPECT_EQ(defaults().text("analyticsLastActiveDay"), "2024-05-01");
    EXPECT_EQ(defaults().text("analyticsLastActiveMonth"), "2024-05");
}

// With the first-launch flag, today's day and this month already stored, and the install dated 8
// days back, the launch is neither first today nor first this month. The 8 days fall into the
// "8-30" bucket.
TEST_F(AppAnalyticsTest, aLaterLaunchOnTheSameDaySendsNoFirstLaunch) {
    defaults().setText("analyticsConsent", "granted");
    defaults().setBoolean("analyticsFirstLaunchSent", true);
    defaults().setText("analyticsLastActiveDay", "2024-05-01");
    defaults().setText("analyticsLastActiveMonth", "2024-05");
    defaults().setDate("analyticsInstallDate", now_.addDays(-8));
    auto analytics = makeAnalytics();
    analytics->track(AnalyticsEvent::appLaunched());
    // A later event marks the end of what the launch sent.
    analytics->track(AnalyticsEvent::favoriteAdded());
    server_.waitForRequests(3);

    const QMap<QString, QJsonObject> payloads = payloadsByName();
    EXPECT_EQ(payloads.keys(), (QStringList{"", "app_launched", "favorite_added"}));
    EXPECT_EQ(
        payloads.value("app_launched").value("data").toObject(),
        eventData(
            {{"first_today", "false"}, {"first_this_month", "false"}, {"since_install", "8-30"}}));
}

// Each consent value gets its own preferences and server, and the URL variable is pointed at that
// server before the statistics object is made.
TEST_F(AppAnalyticsTest, withoutConsentTrackingChangesNothingUntilConsentIsGranted) {
    for (const AnalyticsConsent consent : {AnalyticsConsent::undecided, AnalyticsConsent::denied}) {
        SCOPED_TRACE(analyticsConsentRawValue(consent).toStdString());
        FreshPreferences preferences;
        LoopbackHTTPServer server;
        server.respond("/api/send", {200, "{}", {}});
        qputenv("PAVREL_STATS_URL", server.url("/api/send").toString().toUtf8());
        preferences.store().setText("analyticsConsent", analyticsConsentRawValue(consent));

        auto analytics = makeAnalytics();
        analytics->track(AnalyticsEvent::appLaunched());
        analytics->track(AnalyticsEvent::settingChanged("theme", "dark"));
        // Tracking without consent writes none of the launch bookkeeping.
        EXPECT_FALSE(preferences.store().contains("analyticsLastActiveDay"));
        EXPECT_FALSE(preferences.store().contains("analyticsFirstLaunchSent"));

        // Granting counts this run as a launch at once; granting again sends nothing more.
        analytics->setConsent(AnalyticsConsent::granted);
        // Four requests are expected in total: page view, first_launch and app_launched from the
        // grant, and photo_map_opened. The setting change tracked before consent is not among
        // them.
        analytics->setConsent(AnalyticsConsent::granted);
        EXPECT_EQ(preferences.store().text("analyticsConsent"), "granted");
        analytics->track(AnalyticsEvent::photoMapOpened());
        server.waitForRequests(4);
        QStringList names;
        for (const RecordedHTTPRequest& request : server.requests()) {
            names.append(QJsonDocument::fromJson(request.body)["payload"]["name"].toString());
        }
        // Sorted because the arrival order is not fixed. The page view's "" sorts first.
        names.sort();
        EXPECT_EQ(names, (QStringList{"", "app_launched", "first_launch", "photo_map_opened"}));
        EXPECT_EQ(preferences.store().text("analyticsLastActiveDay"), "2024-05-01");
    }
}

// Only the first "denied" changes the value. The repeat and the unknown "maybe" are ignored, so
// the signal fires once. A new instance reads "denied" back from the preferences.
TEST_F(AppAnalyticsTest, consentChangesAreStoredAndPublished) {
    auto analytics = makeAnalytics();
    int changes = 0;
    QObject::connect(analytics.get(), &AppAnalytics::consentChanged, [&changes] { ++changes; });
    analytics->setConsentRawValue("denied");
    analytics->setConsentRawValue("denied");
    analytics->setConsentRawValue("maybe");
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(analytics->consentRawValue(), "denied");
    EXPECT_EQ(defaults().text("analyticsConsent"), "denied");
    EXPECT_EQ(makeAnalytics()->consent(), AnalyticsConsent::denied);
}

TEST_F(AppAnalyticsTest, eventsCarryTheirDataTheInterfaceLanguageAndThePreferredLanguage) {
    struct Case {
        AppLanguage interfaceLanguage;
        QStringList preferredLanguages;
        const char* appLanguage;
        const char* language;
    };
    // "language" is the first preferred language, or "en" when the list is empty. app_language
    // follows the interface language, not the preferred one.
    const Case cases[] = {
        {AppLanguage::english, {"ru-RU", "en"}, "en", "ru-RU"},
        {AppLanguage::russian, {"de-CH"}, "ru", "de-CH"},
        {AppLanguage::russian, {}, "ru", "en"},
    };
    defaults().setText("analyticsConsent", "granted");
    // Running count of requests on the shared server. Each case adds exactly one, and only the
    // newest request is compared.
    qsizetype received = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        AppLanguageManager::shared().setCurrent(c.interfaceLanguage);
        auto analytics = makeAnalytics(c.preferredLanguages);
        analytics->track(AnalyticsEvent::transferFinished(AnalyticsTransferDirection::upload, 11,
                                                          AnalyticsTransferOutcome::completed));
        server_.waitForRequests(++received);

        QJsonObject expected = pageViewPayload(c.language);
        expected.insert("name", "transfer_finished");
        expected.insert(
            "data",
            eventData({{"direction", "upload"}, {"items", "11-100"}, {"outcome", "completed"}},
                      c.appLanguage));
        EXPECT_EQ(QJsonDocument::fromJson(server_.requests().last().body)["payload"].toObject(),
                  expected);
    }
}

// Sender fields win over data keys of the same name, so "0.1" and "en" become "1.42" and "ru". The
// sender's fourth value does not appear in data.
TEST(AnalyticsRequestBody, senderValuesOverrideDataKeysOfTheSameName) {
    const AnalyticsSender sender{"1.42", "14.5", "ru", "ru-RU"};
    const QJsonObject body =
        QJsonDocument::fromJson(
            analyticsRequestBody(
                QString("setting_changed"),
                {{"app_version", "0.1"}, {"app_language", "en"}, {"value", "dark"}}, sender))
            .object();
    EXPECT_EQ(body["payload"]["data"].toObject(), (QJsonObject{{"app_version", "1.42"},
                                                               {"macos", "14.5"},
                                                               {"app_language", "ru"},
                                                               {"value", "dark"}}));
}

TEST(AnalyticsRequestBody, theOperatingSystemVersionIsMajorDotMinor) {
    EXPECT_TRUE(QRegularExpression("^\\d+\\.\\d+$").match(operatingSystemVersionText()).hasMatch())
        << operatingSystemVersionText().toStdString();
}

// The prompt is due only when consent is undecided and the connection screen is shown.
TEST_F(AppAnalyticsTest, theConsentQuestionIsDueOnlyWhenUndecidedOnTheConnectionScreen) {
    const std::tuple<AnalyticsConsent, bool, bool> cases[] = {
        {AnalyticsConsent::undecided, true, true},
        {AnalyticsConsent::undecided, false, false},
        {AnalyticsConsent::granted, true, false},
        {AnalyticsConsent::denied, true, false},
    };
    for (const auto& [consent, connectionScreen, due] : cases) {
        defaults().setText("analyticsConsent", analyticsConsentRawValue(consent));
        EXPECT_EQ(makeAnalytics()->isConsentPromptDue(connectionScreen), due)
            << analyticsConsentRawValue(consent).toStdString() << " " << connectionScreen;
    }
}

} // namespace
