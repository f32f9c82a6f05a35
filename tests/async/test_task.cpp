// Results, errors and cancellation travelling through chains of awaited and spawned tasks.
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "async/ManualClock.h"
#include "async/OneShotWaiters.h"
#include "async/Spawn.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QUuid>

#include <functional>
#include <stdexcept>
#include <thread>

namespace {

// Each level awaits the next one down and adds 0, so the value passes unchanged through depth+1
// tasks; depth 2, for example, returns 42 after three tasks.
Task<int> valueThroughChain(int depth, int value) {
    if (depth == 0) {
        co_return value;
    }
    co_return co_await valueThroughChain(depth - 1, value) + 0;
}

// Only depth 0 throws; each level above rethrows the error by awaiting it, so the caller must see
// the leaf's own message.
Task<int> failureThroughChain(int depth) {
    if (depth == 0) {
        throw std::runtime_error("leaf failed");
    }
    co_return co_await failureThroughChain(depth - 1);
}

// Awaits `leaf` at the bottom of a chain of `depth` tasks, counting how far it got.
Task<void> chainOverLeaf(int depth, std::function<Task<void>()> leaf, int& leavesEnded) {
    if (depth == 0) {
        co_await leaf();
        // This counter is reached only after the leaf's await returns normally, so a cancelled
        // leaf leaves it at 0.
        ++leavesEnded;
        co_return;
    }
    // The leaf is moved down each level, so one std::function reaches depth 0.
    co_await chainOverLeaf(depth - 1, std::move(leaf), leavesEnded);
}

} // namespace

TEST(AsyncTask, resultsAndErrorsTravelThroughChainsOfAwaits) {
    // Depth 200 checks a deep chain alongside the trivial ones.
    for (int depth : {0, 1, 2, 200}) {
        SCOPED_TRACE(depth);
        EXPECT_EQ(blockingWait(valueThroughChain(depth, 42)), 42);
        try {
            blockingWait(failureThroughChain(depth));
            // This line runs only when the leaf's error did not propagate out of blockingWait.
            ADD_FAILURE() << "the leaf's error was lost";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "leaf failed");
        }
    }
}

TEST(AsyncTask, startsOnlyWhenAwaitedOrSpawned) {
    bool ran = false;
    auto work = [&ran]() -> Task<void> {
        ran = true;
        co_return;
    };
    {
        // Creating a task runs none of its body, and destroying it unawaited at the end of this
        // block must not run it either.
        Task<void> neverAwaited = work();
        EXPECT_FALSE(ran);
    }
    EXPECT_FALSE(ran);
    Task<void> awaited = work();
    blockingWait(std::move(awaited));
    EXPECT_TRUE(ran);
}

TEST(AsyncTask, spawnRunsUpToTheFirstSuspensionAndResumesFromTheEventLoop) {
    ManualClock clock;
    QStringList steps;
    auto handle = spawn([&]() -> Task<int> {
        steps << "before sleep";
        co_await clock.sleep(std::chrono::seconds(1));
        steps << "after sleep";
        co_return 7;
    });
    // spawn returned once the body reached its first sleep, so only the first step has run
    // synchronously.
    EXPECT_EQ(steps, QStringList{"before sleep"});
    EXPECT_FALSE(handle.isFinished());

    clock.advance(std::chrono::seconds(1));
    // advance wakes the sleeper, but its resumption is queued, so the body continues only once
    // blockingWait lets it resume.
    EXPECT_EQ(steps, QStringList{"before sleep"}) << "woken tasks resume from the event loop";
    EXPECT_EQ(blockingWait(handle), 7);
    EXPECT_EQ(steps, (QStringList{"before sleep", "after sleep"}));
}

TEST(AsyncTask, aLambdasCapturesLiveAsLongAsItsSpawnedTask) {
    ManualClock clock;
    // The captured text is read only after the sleep, so the spawned task has to keep the lambda
    // and its captures alive until the body ends.
    auto handle = spawn([&clock, text = QString("Фото 1.jpg")]() -> Task<QString> {
        co_await clock.sleep(std::chrono::milliseconds(5));
        co_return text;
    });
    clock.advance(std::chrono::milliseconds(5));
    EXPECT_EQ(blockingWait(handle), QString("Фото 1.jpg"));
}

TEST(AsyncTask, cancellationReachesTheLeafAtTheBottomOfAChain) {
    ManualClock clock;
    OneShotWaiters<> waiters;
    struct LeafCase {
        const char* name;
        std::function<Task<void>()> leaf;
    };
    // Three kinds of leaf wait are tried at depths 0, 1 and 30; each must be woken by cancel and
    // leave no registration behind.
    const std::vector<LeafCase> leaves = {
        {"manual clock sleep", [&] { return clock.sleep(std::chrono::hours(1)); }},
        {"steady clock sleep", [] { return steadyClock().sleep(std::chrono::hours(1)); }},
        {"one-shot waiter", [&]() -> Task<void> { co_await waiters.wait(QUuid::createUuid()); }},
    };
    for (const auto& leafCase : leaves) {
        for (int depth : {0, 1, 30}) {
            SCOPED_TRACE(std::string(leafCase.name) + " at depth " + std::to_string(depth));
            int leavesEnded = 0;
            auto handle = spawn(chainOverLeaf(depth, leafCase.leaf, leavesEnded));
            // The chain is already suspended in its leaf here, so cancel has to wake a waiting
            // leaf rather than stop a task that had not begun.
            EXPECT_FALSE(handle.isFinished());
            handle.cancel();
            EXPECT_THROW(blockingWait(handle), CancelledError);
            EXPECT_EQ(leavesEnded, 0);
            // Cancelled waits must unregister themselves: no sleeper remains on the manual clock
            // and no waiter remains in the map.
            EXPECT_EQ(clock.sleeperCount(), 0);
            EXPECT_TRUE(waiters.isEmpty());
        }
    }
}

TEST(AsyncTask, checkCancelledThrowsOnlyInACancelledTask) {
    // Outside any task nothing is cancelled, so the check passes.
    EXPECT_NO_THROW(checkCancelled()) << "outside any task";

    OneShotWaiters<> waiters;
    const QUuid gate = QUuid::createUuid();
    QStringList seen;
    auto handle = spawn([&]() -> Task<void> {
        // This check passes because spawn runs the body as far as the wait before cancel() is
        // called below.
        checkCancelled();
        seen << "first check passed";
        try {
            co_await waiters.wait(gate);
        } catch (const CancelledError&) {
            seen << "wait cancelled";
        }
        // Catching CancelledError does not clear the flag, so the task stays cancelled, the next
        // checkCancelled throws, and "second check passed" is never recorded.
        seen << (isCurrentTaskCancelled() ? "still cancelled" : "no longer cancelled");
        checkCancelled();
        seen << "second check passed";
    });
    handle.cancel();
    EXPECT_TRUE(handle.isCancelled());
    EXPECT_THROW(blockingWait(handle), CancelledError);
    EXPECT_EQ(seen, (QStringList{"first check passed", "wait cancelled", "still cancelled"}));
}

TEST(AsyncTask, aCancelledTaskFailsEveryLaterWaitWithoutSuspending) {
    ManualClock clock;
    int cancelledWaits = 0;
    auto handle = spawn([&]() -> Task<void> {
        for (int attempt = 0; attempt < 3; ++attempt) {
            try {
                // Once the task is cancelled, each later sleep throws at once instead of
                // suspending, so all three attempts fail without the clock ever being advanced.
                co_await clock.sleep(std::chrono::seconds(10));
            } catch (const CancelledError&) {
                ++cancelledWaits;
            }
        }
    });
    handle.cancel();
    // No throw is expected here, because the body caught every CancelledError and finished
    // normally.
    blockingWait(handle);
    EXPECT_EQ(cancelledWaits, 3);
    EXPECT_EQ(clock.sleeperCount(), 0);
}

TEST(AsyncTask, aFreshTaskFinishesAlthoughItsParentWasCancelled) {
    struct ChildCase {
        const char* name;
        bool runFresh;
        QStringList expectedSteps;
    };
    // fresh runs cleanUp outside the parent's cancellation, so both steps finish and the parent
    // sees 2; an ordinary child inherits the cancel, its first sleep throws, and no step is
    // recorded.
    const std::vector<ChildCase> cases = {
        {"fresh clean-up", true, {"step 1", "step 2"}},
        {"ordinary child", false, {}},
    };
    for (const auto& childCase : cases) {
        SCOPED_TRACE(childCase.name);
        ManualClock clock;
        QStringList steps;
        auto cleanUp = [&]() -> Task<int> {
            for (const char* step : {"step 1", "step 2"}) {
                co_await clock.sleep(std::chrono::seconds(1));
                steps << step;
            }
            co_return 2;
        };
        bool parentSawResult = false;
        auto parent = spawn([&]() -> Task<void> {
            const int done = childCase.runFresh ? co_await fresh(cleanUp) : co_await cleanUp();
            parentSawResult = done == 2;
            // The parent is still cancelled after its child returns, so it ends with
            // CancelledError in both cases.
            checkCancelled();
        });
        parent.cancel();
        // Each tick waits until the clean-up is asleep or the parent is done; in the ordinary case
        // the parent has already finished and the ticks find no sleeper.
        for (int second = 0; second < 2; ++second) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return clock.sleeperCount() > 0 || parent.isFinished(); }, 30000));
            clock.advance(std::chrono::seconds(1));
        }
        EXPECT_THROW(blockingWait(parent), CancelledError);
        EXPECT_EQ(steps, childCase.expectedSteps);
        EXPECT_EQ(parentSawResult, childCase.runFresh);
    }
}

TEST(AsyncTask, awaitingASpawnedTaskGivesItsResultToEveryWaiter) {
    ManualClock clock;
    auto producer = spawn([&]() -> Task<QString> {
        co_await clock.sleep(std::chrono::seconds(1));
        co_return QStringLiteral("listing");
    });
    auto failing = spawn([&]() -> Task<QString> {
        co_await clock.sleep(std::chrono::seconds(1));
        throw std::runtime_error("device gone");
    });
    // Several tasks may await one spawned handle, directly or through result(); each gets the
    // value, and a failure is rethrown to every reader.
    auto firstReader = spawn([producer]() -> Task<QString> { co_return co_await producer; });
    auto secondReader =
        spawn([producer]() -> Task<QString> { co_return co_await producer.result(); });
    auto failureReader = spawn([failing]() -> Task<QString> { co_return co_await failing; });
    clock.advance(std::chrono::seconds(1));
    EXPECT_EQ(blockingWait(firstReader), "listing");
    EXPECT_EQ(blockingWait(secondReader), "listing");
    EXPECT_THROW(blockingWait(failureReader), std::runtime_error);
    // After completion, finishedResult reads the stored value without awaiting.
    EXPECT_EQ(producer.finishedResult(), "listing");
}

TEST(AsyncTask, cancellingOneSpawnedTaskLeavesOthersAlone) {
    ManualClock clock;
    auto sleeper = [&]() -> Task<int> {
        co_await clock.sleep(std::chrono::seconds(1));
        co_return 1;
    };
    auto cancelled = spawn(sleeper);
    auto untouched = spawn(sleeper);
    // Only the first handle is cancelled, so the tick still wakes the second, which returns 1.
    cancelled.cancel();
    clock.advance(std::chrono::seconds(1));
    EXPECT_THROW(blockingWait(cancelled), CancelledError);
    EXPECT_EQ(blockingWait(untouched), 1);
    EXPECT_FALSE(untouched.isCancelled());
}

TEST(AsyncTask, cancelFromAnotherThreadWakesTheTaskOnTheMainThread) {
    const std::thread::id mainThread = std::this_thread::get_id();
    std::thread::id resumedOn;
    auto handle = spawn([&]() -> Task<void> {
        try {
            co_await steadyClock().sleep(std::chrono::hours(1));
        } catch (const CancelledError&) {
            resumedOn = std::this_thread::get_id();
            throw;
        }
    });
    // cancel() comes from a foreign thread, while the catch block records where the body was
    // resumed, which must be the main thread.
    std::thread canceller([handle] { handle.cancel(); });
    canceller.join();
    EXPECT_TRUE(handle.isCancelled());
    EXPECT_THROW(blockingWait(handle), CancelledError);
    EXPECT_EQ(resumedOn, mainThread);
}

TEST(AsyncTask, cancellingAFinishedTaskChangesNothing) {
    // The body never suspends, so spawn completes it at once and the later cancel finds a stored
    // result that it leaves untouched.
    auto handle = spawn([]() -> Task<int> { co_return 5; });
    ASSERT_TRUE(handle.isFinished());
    handle.cancel();
    EXPECT_EQ(blockingWait(handle), 5);
}
