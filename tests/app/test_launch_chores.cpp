// The chores after launch: the launch is logged and counted at once, the old-copy check runs
// after one second and the update check after three, also when their wait is cut short, and
// the window takes the bundle's icon when it can be read.
#include "DiagnosticLogWatch.h"
#include "LocalTestFiles.h"
#include "LoopbackHTTPServer.h"
#include "app/AppDelegate.h"
#include "async/ManualClock.h"
#include "platform/FreshPreferences.h"
#include "statistics/AppAnalytics.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Drives AppDelegate's launch chores with a ManualClock and a loopback statistics server. The
// launch must be logged and counted on the first event-loop turn, the legacy check must run at one
// second and the update check at three, each once, and both must still run when the clock is
// destroyed mid-wait, but none may run after the delegate is gone. The window icon may come only
// from a readable image. Checks only append their name to ran_, and turn() pumps events so queued
// coroutine steps advance.
class LaunchChores : public testing::Test {
protected:
    LaunchChores() {
        // Every request to the statistics path gets a 200 with an empty JSON body.
        server_.respond("/api/send", {200, "{}", {}});
        qputenv("PAVREL_STATS_URL", server_.url("/api/send").toString().toUtf8());
        // The window icon is process-wide, so any icon an earlier test set is cleared.
        QGuiApplication::setWindowIcon(QIcon());
    }
    ~LaunchChores() override { qunsetenv("PAVREL_STATS_URL"); }

    std::unique_ptr<AppDelegate> makeDelegate(UsageStatistics& statistics,
                                              const QString& iconPath = {}) {
        // Each check is a coroutine that records its name and finishes at once, so ran_ keeps the
        // order the checks ran in.
        const auto record = [this](const char* name) {
            return [this, name]() -> Task<void> {
                ran_.append(QString::fromLatin1(name));
                co_return;
            };
        };
        return std::make_unique<AppDelegate>(statistics, record("update"), record("legacy"),
                                             iconPath, *clock_);
    }

    void turn() {
        // Twenty passes give chained coroutine resumptions and calls queued from them room to
        // complete.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
        }
    }

    // The event names the statistics endpoint received, "" for a page view.
    QStringList sentEvents() const {
        QStringList names;
        for (const RecordedHTTPRequest& request : server_.requests()) {
            // Missing keys turn into empty values along the chain, so any request without
            // payload.name yields an empty name.
            names.append(QJsonDocument::fromJson(request.body)
                             .object()
                             .value("payload")
                             .toObject()
                             .value("name")
                             .toString());
        }
        return names;
    }

    FreshPreferences preferences_;
    LoopbackHTTPServer server_;
    // Held by pointer so a test can destroy the clock while sleepers still wait on it.
    std::unique_ptr<ManualClock> clock_ = std::make_unique<ManualClock>();
    QStringList ran_;
};

TEST_F(LaunchChores, launchIsLoggedAndCountedThenTheChecksFollowAtOneAndThreeSeconds) {
    AppAnalytics analytics;
    // Going from denied to granted sends requests of its own, three of them, and they are awaited
    // here so they are not counted with the launch.
    analytics.setConsent(AnalyticsConsent::denied);
    analytics.setConsent(AnalyticsConsent::granted);
    server_.waitForRequests(3);
    // Requests up to this index belong to the consent change, and the launch's requests are
    // compared from here on.
    const qsizetype beforeLaunch = server_.requests().size();

    DiagnosticLogWatch log;
    auto delegate = makeDelegate(analytics);
    delegate->scheduleLaunchChores();
    EXPECT_TRUE(log.events().isEmpty()) << "nothing runs before the event loop turns";
    turn();
    EXPECT_EQ(log.events(), QStringList{"application.launched"});
    server_.waitForRequests(beforeLaunch + 2);
    EXPECT_EQ(sentEvents().mid(beforeLaunch), QStringList({"", "app_launched"}))
        << "a page view and app_launched; first_launch went with the consent";

    // 999 ms falls just short of the one-second legacy wait and 1 ms more reaches it; likewise
    // 1000 + 1999 + 1 = 3000 ms reaches the update check.
    clock_->advance(999ms);
    turn();
    EXPECT_TRUE(ran_.isEmpty());
    clock_->advance(1ms);
    turn();
    EXPECT_EQ(ran_, QStringList{"legacy"});
    clock_->advance(1999ms);
    turn();
    EXPECT_EQ(ran_, QStringList{"legacy"});
    clock_->advance(1ms);
    turn();
    EXPECT_EQ(ran_, QStringList({"legacy", "update"}));
    // An hour later, neither check repeats.
    clock_->advance(1h);
    turn();
    EXPECT_EQ(ran_.size(), 2) << "each check runs once";
}

TEST_F(LaunchChores, undecidedConsentSendsNothingAndTheChecksStillRun) {
    AppAnalytics analytics;
    // With fresh preferences, consent starts out undecided.
    ASSERT_EQ(analytics.consent(), AnalyticsConsent::undecided);
    auto delegate = makeDelegate(analytics);
    delegate->scheduleLaunchChores();
    turn();
    // Advancing three seconds in one step passes both waits.
    clock_->advance(3s);
    turn();
    EXPECT_EQ(ran_, QStringList({"legacy", "update"}));
    // A consent given later sends this run's launch: only it arrives.
    analytics.setConsent(AnalyticsConsent::granted);
    server_.waitForRequests(3);
    QStringList sent = sentEvents();
    // The requests are sorted because the three may arrive in any order.
    sent.sort();
    EXPECT_EQ(sent, QStringList({"", "app_launched", "first_launch"}));
}

TEST_F(LaunchChores, aWaitCutShortStillRunsBothChecks) {
    AppAnalytics analytics;
    auto delegate = makeDelegate(analytics);
    delegate->scheduleLaunchChores();
    turn();
    // One sleeper per wait: both checks are asleep on the clock at this point.
    ASSERT_EQ(clock_->sleeperCount(), 2);
    // A clock that goes away wakes its sleepers with a cancellation.
    clock_.reset();
    turn();
    // Both checks still run after their sleeps are cancelled, rather than being dropped.
    EXPECT_EQ(ran_.size(), 2);
    EXPECT_TRUE(ran_.contains("legacy") && ran_.contains("update"));
}

TEST_F(LaunchChores, aDelegateGoneBeforeTheMomentRunsNoCheck) {
    AppAnalytics analytics;
    auto delegate = makeDelegate(analytics);
    delegate->scheduleLaunchChores();
    turn();
    // Destroying the delegate while both checks are asleep must drop them.
    delegate.reset();
    clock_->advance(3s);
    turn();
    EXPECT_TRUE(ran_.isEmpty());
}

TEST_F(LaunchChores, windowTakesTheIconOnlyWhenItsFileIsAnImage) {
    QTemporaryDir folder;
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(Qt::darkGreen);
    const QString good = folder.filePath("AppIcon.png");
    ASSERT_TRUE(image.save(good));
    const QString broken = folder.filePath("Broken.png");
    writeFile(broken, "not an image");

    // The cases are an empty path, unreadable content, a missing file and a valid 64 by 64 PNG,
    // and only the last sets the icon.
    const struct {
        const char* name;
        QString path;
        bool takesIcon;
    } cases[] = {
        {"no icon in the bundle", QString(), false},
        {"a file that is no image", broken, false},
        {"a missing file", folder.filePath("Missing.png"), false},
        {"the bundle's icon", good, true},
    };
    AppAnalytics analytics;
    for (const auto& icon : cases) {
        // The icon is reset before each case, so an icon from an earlier case cannot make a later
        // one pass.
        QGuiApplication::setWindowIcon(QIcon());
        auto delegate = makeDelegate(analytics, icon.path);
        delegate->scheduleLaunchChores();
        turn();
        // The icon must be set exactly when takesIcon is true.
        EXPECT_EQ(!QGuiApplication::windowIcon().isNull(), icon.takesIcon) << icon.name;
    }
}

} // namespace
