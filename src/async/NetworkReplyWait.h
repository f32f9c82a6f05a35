// Awaiting a network reply, header-only so that only code that already uses Qt Network
// pulls it in (target pavrel_async_network).
#pragma once

#include "async/LeafWait.h"
#include "async/Task.h"

#include <QNetworkReply>
#include <QPointer>

namespace async_detail {

class NetworkReplyAwaiter : public LeafWait {
public:
    explicit NetworkReplyAwaiter(QNetworkReply& reply) : reply_(&reply) {}

    bool await_ready() {
        if (cancelledBeforeStart()) {
            reply_->abort();
            return true;
        }
        return reply_->isFinished();
    }

    void await_suspend(std::coroutine_handle<> handle) {
        finished_ = QObject::connect(reply_, &QNetworkReply::finished, [this] { finish(); });
        suspend(handle, [this] {
            finish();
            if (reply_) {
                reply_->abort();
            }
        });
    }

private:
    void finish() {
        if (end()) {
            QObject::disconnect(finished_);
        }
    }

    QPointer<QNetworkReply> reply_;
    QMetaObject::Connection finished_;
};

} // namespace async_detail

// Suspends the calling task until `reply` has finished (successfully or not: read its
// error() afterwards). Cancelling the task aborts the reply and ends the wait with
// CancelledError.
inline Task<void> waitForReply(QNetworkReply& reply) {
    co_await async_detail::NetworkReplyAwaiter(reply);
}
