// Work off the main thread: the result or error comes back to the main thread, and a
// cancellation ends the wait at once while the work itself finishes unobserved.
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "async/OffMainThread.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

namespace {

// Returns the thread the work ran on and stores in resumedOn the thread the coroutine continued
// on, so one call checks both.
Task<QThread*> threadOfWorkAndOfResumption(QThread*& resumedOn) {
    std::function<QThread*()> work = [] { return QThread::currentThread(); };
    QThread* const worker = co_await OffMainThread<QThread*>(work);
    resumedOn = QThread::currentThread();
    co_return worker;
}

} // namespace

TEST(OffMainThread, runsTheWorkOnAnotherThreadAndResumesOnTheMainThread) {
    QThread* resumedOn = nullptr;
    QThread* const worker = blockingWait(threadOfWorkAndOfResumption(resumedOn));
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(resumedOn, QThread::currentThread());
}

TEST(OffMainThread, theWorksErrorReachesTheAwaitingTask) {
    auto failing = []() -> Task<int> {
        // The exception thrown by the work is rethrown at the co_await, so the caller sees it as a
        // runtime_error.
        std::function<int()> work = []() -> int { throw std::runtime_error("unreadable"); };
        co_return co_await OffMainThread<int>(work);
    };
    EXPECT_THROW(blockingWait(failing()), std::runtime_error);
}

TEST(OffMainThread, cancellingEndsTheWaitBeforeTheWorkEndsAndDropsItsResult) {
    // started signals that the work is running; release keeps it blocked until after the
    // cancellation, so the wait ends while the work is still running.
    QSemaphore started;
    QSemaphore release;
    bool resumedWithResult = false;
    auto task = spawn([&]() -> Task<void> {
        std::function<int()> work = [&] {
            started.release();
            release.acquire();
            return 7;
        };
        co_await OffMainThread<int>(work);
        resumedWithResult = true;
    });
    started.acquire();
    task.cancel();
    EXPECT_THROW(blockingWait(task), CancelledError);
    release.release();
    // The worker is allowed to finish, and events are processed so that any posted result would
    // have arrived. This makes the final check meaningful.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_FALSE(resumedWithResult);
}

// Clean-up awaited this way in a cancelled task (removing a temporary folder) still happens.
TEST(OffMainThread, aTaskCancelledBeforeTheWaitStillRunsTheWorkWithoutWaitingForIt) {
    // The token is cancelled before the await. ran is still false when the wait ends, which proves
    // the task did not wait; after release, the pool finishes the work and ran turns true.
    QSemaphore release;
    std::atomic<bool> ran = false;
    auto task = spawn([&]() -> Task<void> {
        currentCancellationToken()->cancel();
        std::function<int()> work = [&] {
            release.acquire();
            ran = true;
            return 1;
        };
        co_await OffMainThread<int>(work);
    });
    EXPECT_THROW(blockingWait(task), CancelledError);
    EXPECT_FALSE(ran);
    release.release();
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_TRUE(ran);
}
