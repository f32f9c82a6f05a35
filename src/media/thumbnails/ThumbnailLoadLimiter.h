// Lets at most `limit` thumbnail loads touch the device at once; the others wait first come
// first served, and a waiting load can be cancelled without disturbing the queue. Main thread.
#pragma once

#include "async/OneShotWaiters.h"
#include "async/Task.h"

#include <QUuid>

#include <deque>

class ThumbnailLoadLimiter {
public:
    explicit ThumbnailLoadLimiter(int limit = 2) : limit_(limit) {}

    // True: a slot is held and must be given back with release(). False when the calling
    // task is or gets cancelled before a slot is free.
    Task<bool> acquire();
    // Hands the slot straight to the oldest waiter, or frees it.
    void release();

    int active() const { return active_; }
    qsizetype waiting() const { return qsizetype(queue_.size()); }

private:
    void cancelWaiter(const QUuid& id);

    int limit_;
    int active_ = 0;
    std::deque<QUuid> queue_;
    OneShotWaiters<bool> waiters_;
};
