// The chores that run once the application has finished launching: the launch is logged and
// counted, the update check and the old-copy check follow a little later, and the window
// gets the application's icon.
#pragma once

#include "async/Clock.h"
#include "async/Task.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class UsageStatistics;

class AppDelegate : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds updateCheckDelay{3};
    static constexpr std::chrono::seconds legacyCopyCheckDelay{1};

    using Check = std::function<Task<void>()>;

    // `checkForUpdates` runs the automatic (not user-initiated) update check; `checkLegacyCopy`
    // offers to remove an old copy of the application. `iconPath` is the icon file to use; an
    // empty or undecodable one leaves the default icon.
    AppDelegate(UsageStatistics& statistics, Check checkForUpdates, Check checkLegacyCopy,
                QString iconPath, Clock& clock = steadyClock(), QObject* parent = nullptr);

    // Queues the launch chores to run as soon as the event loop turns.
    void scheduleLaunchChores();

private:
    void applicationDidFinishLaunching();
    // Sleeps `delay`, then runs `check` even when the sleep was cut short, unless the
    // delegate is gone by then.
    void runAfter(Clock::Duration delay, Check check);

    UsageStatistics& statistics_;
    Check checkForUpdates_;
    Check checkLegacyCopy_;
    QString iconPath_;
    Clock& clock_;
};
