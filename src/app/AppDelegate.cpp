/*
 * Runs the launch chores once the event loop is turning. It logs and counts the launch, schedules
 * the update check and the legacy-copy check after their delays, and sets the window icon when the
 * icon file can be decoded. Each delayed check runs as a spawned task that may outlive the
 * delegate; if the delegate is gone by then, the check is skipped.
 */
#include "app/AppDelegate.h"

#include "async/CancelledError.h"
#include "async/Spawn.h"
#include "diagnostics/DiagnosticLogger.h"
#include "statistics/UsageStatistics.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPointer>
#include <QTimer>

AppDelegate::AppDelegate(UsageStatistics& statistics, Check checkForUpdates, Check checkLegacyCopy,
                         QString iconPath, Clock& clock, QObject* parent)
    : QObject(parent), statistics_(statistics), checkForUpdates_(std::move(checkForUpdates)),
      checkLegacyCopy_(std::move(checkLegacyCopy)), iconPath_(std::move(iconPath)), clock_(clock) {}

void AppDelegate::scheduleLaunchChores() {
    // A zero-delay timer defers the chores until the event loop processes events, after the caller
    // has finished setting up.
    QTimer::singleShot(0, this, &AppDelegate::applicationDidFinishLaunching);
}

void AppDelegate::applicationDidFinishLaunching() {
    DiagnosticLogger::shared().log(DiagnosticEvent::applicationLaunched);
    statistics_.track(AnalyticsEvent::appLaunched());

    runAfter(updateCheckDelay, checkForUpdates_);
    runAfter(legacyCopyCheckDelay, checkLegacyCopy_);

    // QIcon accepts any path and only fails when drawn; reading the image tells a broken file.
    if (!iconPath_.isEmpty() && QImageReader(iconPath_).canRead()) {
        QGuiApplication::setWindowIcon(QIcon(iconPath_));
    }
}

void AppDelegate::runAfter(Clock::Duration delay, Check check) {
    // An empty check schedules nothing.
    if (!check) {
        return;
    }
    // The delegate is held weakly, so a task still asleep can tell afterwards whether the delegate
    // was destroyed.
    auto chore = [self = QPointer<AppDelegate>(this), &clock = clock_, delay,
                  check = std::move(check)]() -> Task<void> {
        try {
            co_await clock.sleep(delay);
        } catch (const CancelledError&) {
            // The check runs all the same: only its moment was cut short.
        }
        // If the delegate was destroyed during the wait, the check is dropped.
        if (self) {
            co_await check();
        }
    };
    spawn(std::move(chore));
}
