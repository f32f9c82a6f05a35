// Lets queued task resumptions run: every resumption is posted to the event loop, and a
// sort runs on a pool thread until it posts its own.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThreadPool>

#include <functional>

inline void settle(const std::function<bool()>& busy = {}) {
    do {
        QThreadPool::globalInstance()->waitForDone();
        for (int turn = 0; turn < 50; ++turn) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
    } while (busy && busy());
}
