/*
 * Moves work and coroutine resumptions onto the QCoreApplication's thread through queued
 * invocations. With no application object, the work runs at once on the calling thread.
 */
#include "async/MainThread.h"

#include "async/CancellationToken.h"

#include <QCoreApplication>
#include <QThread>

namespace async_detail {

void runOnMainThread(std::function<void()> work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

// Unlike runOnMainThread, this queues even on the main thread, so with an application the work
// never runs inside the caller's stack.
void postToMainThread(std::function<void()> work) {
    QCoreApplication* application = QCoreApplication::instance();
    if (!application) {
        work();
        return;
    }
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

void resumeTask(std::coroutine_handle<> handle) {
    // The resumed task may change the thread-local current token, so restoring the caller's token
    // keeps it right for the code that did the resuming.
    CancellationToken* caller = currentToken();
    handle.resume();
    setCurrentToken(caller);
}

void postResumption(std::coroutine_handle<> handle) {
    postToMainThread([handle] { resumeTask(handle); });
}

} // namespace async_detail
