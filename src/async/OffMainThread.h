// The one way blocking work (hashing adb, measuring local files, removing a folder) leaves the
// main thread: the work runs on a pool thread while the task waits, and the task resumes on the
// main thread with the work's result or error. Cancelling the task ends the wait at once with
// CancelledError. The work itself always runs to its end, also when the task was cancelled
// before the wait (clean-up awaited this way still happens); it finishes unobserved then, so it
// must not touch the task's state.
#pragma once

#include "async/LeafWait.h"
#include "async/MainThread.h"

#include <QThreadPool>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// co_await OffMainThread<T>(work)
template <typename T> class OffMainThread : public LeafWait {
public:
    explicit OffMainThread(std::function<T()> work)
        : shared_(std::make_shared<Shared>(std::move(work))) {}
    ~OffMainThread() { shared_->waiter = nullptr; }

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        shared_->waiter = this;
        suspend(handle, [this] { end(); });
        QThreadPool::globalInstance()->start([shared = shared_] {
            try {
                shared->result.emplace(shared->work());
            } catch (...) {
                shared->error = std::current_exception();
            }
            async_detail::postToMainThread([shared] {
                if (shared->waiter) {
                    shared->waiter->end();
                }
            });
        });
    }

    T await_resume() {
        LeafWait::await_resume();
        if (shared_->error) {
            std::rethrow_exception(shared_->error);
        }
        return std::move(*shared_->result);
    }

private:
    // Outlives the awaiter when a cancelled task has moved on before the work ended.
    struct Shared {
        explicit Shared(std::function<T()> work) : work(std::move(work)) {}
        std::function<T()> work;
        std::optional<T> result;
        std::exception_ptr error;
        // Main thread only; null once the awaiter is gone.
        OffMainThread* waiter = nullptr;
    };

    std::shared_ptr<Shared> shared_;
};
