/*
 * Holds one suspension: the handle, a cancellation registration, and whether the wait was
 * cancelled or has ended. end() posts the resumption, and await_resume turns a cancellation into
 * CancelledError.
 */
#include "async/LeafWait.h"

#include "async/CancelledError.h"
#include "async/MainThread.h"

void LeafWait::await_resume() const {
    if (cancelled_) {
        throw CancelledError();
    }
}

bool LeafWait::cancelledBeforeStart() {
    cancelled_ = isCurrentTaskCancelled();
    return cancelled_;
}

void LeafWait::suspend(std::coroutine_handle<> handle, std::function<void()> onCancel) {
    handle_ = handle;
    if (auto token = currentCancellationToken()) {
        cancellation_ = token->onCancel([this, onCancel = std::move(onCancel)] {
            cancelled_ = true;
            onCancel();
        });
    }
}

bool LeafWait::end() {
    if (ended_) {
        return false;
    }
    ended_ = true;
    // Dropping the registration first keeps a later cancellation from running onCancel on a wait
    // that has already finished.
    cancellation_.reset();
    async_detail::postResumption(handle_);
    return true;
}
