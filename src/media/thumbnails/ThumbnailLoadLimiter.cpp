#include "media/thumbnails/ThumbnailLoadLimiter.h"

#include "async/CancellationToken.h"
#include "async/CancelledError.h"

#include <algorithm>

Task<bool> ThumbnailLoadLimiter::acquire() {
    if (isCurrentTaskCancelled()) {
        co_return false;
    }
    if (active_ < limit_) {
        ++active_;
        co_return true;
    }
    const QUuid id = QUuid::createUuid();
    queue_.push_back(id);
    try {
        co_return co_await waiters_.wait(id);
    } catch (const CancelledError&) {
        cancelWaiter(id);
        co_return false;
    }
}

void ThumbnailLoadLimiter::release() {
    // A cancelled waiter may still be queued while its resumption is on its way; it no longer
    // waits, so the slot goes to the next one.
    while (!queue_.empty()) {
        const QUuid next = queue_.front();
        queue_.pop_front();
        if (waiters_.resume(next, true)) {
            return;
        }
    }
    active_ = std::max(active_ - 1, 0);
}

void ThumbnailLoadLimiter::cancelWaiter(const QUuid& id) {
    queue_.erase(std::remove(queue_.begin(), queue_.end(), id), queue_.end());
    waiters_.resume(id, false);
}
