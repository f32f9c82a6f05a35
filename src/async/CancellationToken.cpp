/*
 * cancel() may be called from any thread: it sets an atomic flag once and runs the registered
 * handlers on the main thread. Handlers are stored by id, so a Registration can remove its own on
 * reset or destruction. A thread-local pointer holds the token of the task currently running, and
 * the free functions read it so awaited code can check or react to cancellation.
 */
#include "async/CancellationToken.h"

#include "async/CancelledError.h"
#include "async/MainThread.h"

namespace {
thread_local CancellationToken* runningTaskToken = nullptr;
}

CancellationToken::Registration::Registration(std::weak_ptr<CancellationToken> token, quint64 id)
    : token_(std::move(token)), id_(id) {}

// The moved-from registration gets id 0, which reset() treats as empty, so only one of the two
// removes the handler.
CancellationToken::Registration::Registration(Registration&& other) noexcept
    : token_(std::move(other.token_)), id_(std::exchange(other.id_, 0)) {}

CancellationToken::Registration&
CancellationToken::Registration::operator=(Registration&& other) noexcept {
    if (this != &other) {
        reset();
        token_ = std::move(other.token_);
        id_ = std::exchange(other.id_, 0);
    }
    return *this;
}

CancellationToken::Registration::~Registration() {
    reset();
}

void CancellationToken::Registration::reset() {
    if (id_ == 0) {
        return;
    }
    // The weak pointer lets a registration outlive its token, in which case there is nothing left
    // to remove.
    if (auto token = token_.lock()) {
        token->removeHandler(id_);
    }
    token_.reset();
    id_ = 0;
}

std::shared_ptr<CancellationToken> CancellationToken::create() {
    return std::shared_ptr<CancellationToken>(new CancellationToken());
}

void CancellationToken::cancel() {
    // exchange makes only the first caller post the handlers; later or concurrent calls return, so
    // the handlers run once.
    if (cancelled_.exchange(true, std::memory_order_acq_rel)) {
        return;
    }
    async_detail::runOnMainThread([self = shared_from_this()] { self->runHandlers(); });
}

CancellationToken::Registration CancellationToken::onCancel(std::function<void()> handler) {
    // Once the handlers have run, a late handler runs at once and gets an empty registration, so
    // it is neither lost nor stored.
    if (handlersRan_) {
        handler();
        return {};
    }
    const quint64 id = nextHandlerId_++;
    handlers_.emplace(id, std::move(handler));
    return Registration(weak_from_this(), id);
}

void CancellationToken::runHandlers() {
    handlersRan_ = true;
    // A handler may remove or add others; take them one at a time so neither is missed.
    while (!handlers_.empty()) {
        auto first = handlers_.begin();
        auto handler = std::move(first->second);
        handlers_.erase(first);
        handler();
    }
}

void CancellationToken::removeHandler(quint64 id) {
    handlers_.erase(id);
}

std::shared_ptr<CancellationToken> currentCancellationToken() {
    CancellationToken* token = runningTaskToken;
    return token ? token->shared_from_this() : nullptr;
}

bool isCurrentTaskCancelled() {
    return runningTaskToken && runningTaskToken->isCancelled();
}

void checkCancelled() {
    if (isCurrentTaskCancelled()) {
        throw CancelledError();
    }
}

namespace async_detail {
CancellationToken* currentToken() noexcept {
    return runningTaskToken;
}
void setCurrentToken(CancellationToken* token) noexcept {
    runningTaskToken = token;
}
} // namespace async_detail
