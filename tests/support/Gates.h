// Holds scripted answers back until a test lets them through, so that a test can change
// things while a call is under way.
#pragma once

#include "async/OneShotWaiters.h"
#include "async/Task.h"

#include <QSet>
#include <QString>
#include <QUuid>

class Gates {
public:
    // Calls named `key` wait from now on until released.
    void close(const QString& key) { closed_.insert(key); }
    // Lets the waiting call through (and later ones).
    void open(const QString& key) {
        closed_.remove(key);
        waiters_.resume(idOf(key));
    }
    bool isWaiting(const QString& key) const { return waiters_.isWaiting(idOf(key)); }

    // Awaited by the scripted call; at once when the gate is open.
    Task<void> pass(QString key) {
        if (closed_.contains(key)) {
            co_await waiters_.wait(idOf(key));
        }
    }

private:
    static QUuid idOf(const QString& key) { return QUuid::createUuidV5(QUuid(), key); }

    QSet<QString> closed_;
    OneShotWaiters<void> waiters_;
};
