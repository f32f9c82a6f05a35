// What every leaf wait (a process, a sleep, a network reply, work on a pool thread) shares:
// the waiting task resumes exactly once, from the main thread's event loop, either when the
// awaited thing ends or when the task is cancelled.
#pragma once

#include "async/CancellationToken.h"

#include <coroutine>
#include <functional>

class LeafWait {
public:
    LeafWait() = default;
    LeafWait(const LeafWait&) = delete;
    LeafWait& operator=(const LeafWait&) = delete;

    // Throws CancelledError when the wait ended by a cancellation.
    void await_resume() const;

protected:
    // For await_ready: true, and the wait counts as cancelled, when the task already is.
    bool cancelledBeforeStart();

    // For await_suspend: keeps `handle` for the resumption and, while the wait lasts, runs
    // `onCancel` once the task is cancelled (the wait already counts as cancelled then).
    void suspend(std::coroutine_handle<> handle, std::function<void()> onCancel);

    // Resumes the task from the event loop; true the first time, false (and nothing happens)
    // on every later call.
    bool end();

    bool cancelled() const { return cancelled_; }

private:
    std::coroutine_handle<> handle_;
    CancellationToken::Registration cancellation_;
    bool cancelled_ = false;
    bool ended_ = false;
};
