/*
 * Each session's state lives in hashes keyed by its id. Its waits live in two OneShotWaiters pools
 * whose waiter ids are listed per session, so they can be resumed or failed together. Answer waits
 * end with the resolution or with CancelledError. Turn waits end true when the item may copy, or
 * false when turns end. activeFiles_ marks a session's turn as held, and advanceTurns passes it
 * along the session's queue.
 */
#include "browser/DragSessions.h"

#include "async/CancelledError.h"

void DragSessions::cancel(const QUuid& session) {
    // Turns are left untouched here; only cancelCurrent ends them.
    cancelled_.insert(session);
    answers_.remove(session);
    failAnswerWaiters(session);
    otherNames_.remove(session);
}

void DragSessions::cancelCurrent() {
    if (!current_) {
        return;
    }
    // Marking it cancelled first makes any later waitForTurn of this session return false at once.
    cancelled_.insert(current_->id);
    endTurns(current_->id);
    for (const TaskHandle<void>& task : std::as_const(current_->tasks)) {
        task.cancel();
    }
}

void DragSessions::forget(const QUuid& session, bool completed) {
    if (completed) {
        // Without `completed`, the id stays refused, so late requests of that drag keep failing.
        cancelled_.remove(session);
    }
    answers_.remove(session);
    failAnswerWaiters(session);
    otherNames_.remove(session);
    activeFiles_.remove(session);
    turnQueues_.remove(session);
    if (isCurrent(session)) {
        current_.reset();
    }
}

std::optional<DragConflictResolution> DragSessions::answer(const QUuid& session) const {
    if (const auto found = answers_.find(session); found != answers_.end()) {
        return *found;
    }
    return std::nullopt;
}

OneShotWaiters<DragConflictResolution>::Awaiter DragSessions::waitForAnswer(const QUuid& session) {
    const QUuid waiter = QUuid::createUuid();
    answerWaiterIDs_[session].append(waiter);
    return answerWaiters_.wait(waiter);
}

void DragSessions::answer(const QUuid& session, DragConflictResolution resolution) {
    answers_.insert(session, resolution);
    // take() empties the waiter list, while the stored answer serves later calls to
    // answer(session).
    for (const QUuid& waiter : answerWaiterIDs_.take(session)) {
        answerWaiters_.resume(waiter, resolution);
    }
}

void DragSessions::failAnswerWaiters(const QUuid& session) {
    for (const QUuid& waiter : answerWaiterIDs_.take(session)) {
        answerWaiters_.fail(waiter, std::make_exception_ptr(CancelledError()));
    }
}

void DragSessions::setOtherNames(const QUuid& session, QHash<QString, QString> namesByPath) {
    otherNames_.insert(session, std::move(namesByPath));
}

std::optional<QString> DragSessions::otherName(const QUuid& session, const QString& path) const {
    if (const auto names = otherNames_.find(session);
        names != otherNames_.end() && names->contains(path)) {
        return names->value(path);
    }
    return std::nullopt;
}

Task<bool> DragSessions::waitForTurn(QString path, QUuid session) {
    if (cancelled_.contains(session)) {
        co_return false;
    }
    // The session's first item takes the turn at once without a waiter.
    if (!activeFiles_.contains(session)) {
        activeFiles_.insert(session, path);
        co_return true;
    }
    const QUuid waiter = QUuid::createUuid();
    turnQueues_[session].append({path, waiter});
    co_return co_await turnWaiters_.wait(waiter);
}

void DragSessions::advanceTurns(const QUuid& session) {
    auto queue = turnQueues_.find(session);
    // A waiter whose task was cancelled has left already; the next one takes the turn.
    while (queue != turnQueues_.end() && !queue->isEmpty()) {
        const auto [path, waiter] = queue->takeFirst();
        // The emptied queue is erased before resuming, since a successful resume returns straight
        // away.
        if (queue->isEmpty()) {
            turnQueues_.erase(queue);
            queue = turnQueues_.end();
        }
        activeFiles_.insert(session, path);
        // A false result means that waiter is gone, and the loop tries the next queued item.
        if (turnWaiters_.resume(waiter, true)) {
            return;
        }
    }
    // Nobody took the turn, so the next waitForTurn of this session starts at once.
    activeFiles_.remove(session);
    turnQueues_.remove(session);
}

void DragSessions::endTurns(const QUuid& session) {
    activeFiles_.remove(session);
    for (const auto& [path, waiter] : turnQueues_.take(session)) {
        turnWaiters_.resume(waiter, false);
    }
}
