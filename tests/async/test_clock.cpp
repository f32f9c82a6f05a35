// The manual clock wakes sleepers by deadline; both clocks wake a cancelled sleeper at once.
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "async/ManualClock.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Spawns a task that sleeps on clock and then appends name to woken. The name is captured by
// value; the clock and the list are captured by reference.
TaskHandle<> sleepAndRecord(Clock& clock, Clock::Duration duration, QString name,
                            QStringList& woken) {
    return spawn([&clock, duration, name, &woken]() -> Task<void> {
        co_await clock.sleep(duration);
        woken << name;
    });
}

// Runs posted events and any others that are pending, so work queued when the clock advances takes
// place before the checks.
void drainEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace

TEST(AsyncClock, manualClockWakesSleepersWhoseDeadlineHasComeInDeadlineOrder) {
    struct Step {
        Clock::Duration advance;
        QStringList wokenSoFar;
    };
    // Advances add up to 0, 9, 10, 29 and 89 seconds. At 10 s both 10 s sleepers wake in the order
    // they started; at 89 s the 30 s sleeper wakes before the 40 s one. All of this holds even
    // though the 30 s sleeper began first, which shows deadline order.
    const std::vector<Step> steps = {
        {0s, {}},
        {9s, {}},
        {1s, {"10 s (first)", "10 s (second)"}},
        {19s, {"10 s (first)", "10 s (second)"}},
        {1min, {"10 s (first)", "10 s (second)", "30 s", "40 s"}},
    };
    ManualClock clock;
    QStringList woken;
    sleepAndRecord(clock, 30s, "30 s", woken);
    sleepAndRecord(clock, 10s, "10 s (first)", woken);
    sleepAndRecord(clock, 40s, "40 s", woken);
    sleepAndRecord(clock, 10s, "10 s (second)", woken);
    const Clock::Instant start = clock.now();
    Clock::Duration elapsed{};
    for (const auto& step : steps) {
        clock.advance(step.advance);
        elapsed += step.advance;
        drainEvents();
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::seconds>(elapsed).count());
        EXPECT_EQ(woken, step.wokenSoFar);
        EXPECT_EQ(clock.now() - start, elapsed);
        // Each woken sleeper leaves the clock, so the count falls from 4 by one per name recorded.
        EXPECT_EQ(clock.sleeperCount(), 4 - step.wokenSoFar.size());
    }
}

TEST(AsyncClock, aSleepThatIsNotInTheFutureDoesNotSuspend) {
    ManualClock clock;
    // Both a zero and a negative duration must finish the task at once and register no sleeper.
    for (Clock::Duration duration : {Clock::Duration(0s), Clock::Duration(-5s)}) {
        auto handle = spawn([&]() -> Task<void> { co_await clock.sleep(duration); });
        EXPECT_TRUE(handle.isFinished());
        EXPECT_EQ(clock.sleeperCount(), 0);
    }
}

TEST(AsyncClock, cancellingASleeperWakesItAtOnce) {
    ManualClock manual;
    struct Case {
        const char* name;
        Clock& clock;
    };
    // The same cancellation check runs on the manual and the steady clock. The manual sleeper
    // count stays zero in both cases.
    for (const Case& testCase : {Case{"manual", manual}, Case{"steady", steadyClock()}}) {
        SCOPED_TRACE(testCase.name);
        QStringList woken;
        auto handle = sleepAndRecord(testCase.clock, 1h, "woken", woken);
        handle.cancel();
        EXPECT_THROW(blockingWait(handle), CancelledError);
        EXPECT_TRUE(woken.isEmpty());
        EXPECT_EQ(manual.sleeperCount(), 0);
    }
}

TEST(AsyncClock, steadyClockSleepsAtLeastTheDuration) {
    Clock& clock = steadyClock();
    const Clock::Instant start = clock.now();
    blockingWait(clock.sleep(20ms));
    EXPECT_GE(clock.now() - start, 20ms);
}

// Destroying the clock ends its pending sleeper with CancelledError, never with a wake-up.
TEST(AsyncClock, sleepersOfADestroyedManualClockEndWithCancellation) {
    auto clock = std::make_unique<ManualClock>();
    QStringList woken;
    auto handle = sleepAndRecord(*clock, 1s, "woken", woken);
    clock.reset();
    EXPECT_THROW(blockingWait(handle), CancelledError);
    EXPECT_TRUE(woken.isEmpty());
}
