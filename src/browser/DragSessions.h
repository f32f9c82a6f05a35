// The bookkeeping of items dragged out of the window. Each drag is a session: its items wait
// for one answer to the name question and copy one at a time, in the order they reach their
// turn. At most one session copies; a cancelled session stays known, so that late requests
// of that drag fail at once.
#pragma once

#include "async/OneShotWaiters.h"
#include "async/Spawn.h"
#include "async/Task.h"
#include "device/model/DeviceFile.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>
#include <utility>

enum class DragConflictResolution { replaceAll, useProvidedNames };

// The session that copies: its items, their sizes and fractions, and the copies under way.
struct DragTransferSession {
    QUuid id;
    QList<DeviceFile> files;
    QList<std::optional<qint64>> sizes;
    // Item path → fraction copied.
    QHash<QString, double> fractions;
    QSet<QString> completedFileIDs;
    // Item path → its copy.
    QHash<QString, TaskHandle<void>> tasks;
};

class DragSessions {
public:
    // The session that copies, if any.
    std::optional<DragTransferSession>& current() { return current_; }
    const std::optional<DragTransferSession>& current() const { return current_; }
    bool isCurrent(const QUuid& session) const { return current_ && current_->id == session; }

    bool isCancelled(const QUuid& session) const { return cancelled_.contains(session); }
    // Refuses the session's later requests, fails its items waiting for the answer and forgets
    // its answer and other names.
    void cancel(const QUuid& session);
    // Cancels the copying session: its items waiting for their turn and its copies stop.
    void cancelCurrent();
    // Forgets everything of a session that ended; with `completed` it is no longer refused.
    void forget(const QUuid& session, bool completed);

    // The name question's answer for the session, once given.
    std::optional<DragConflictResolution> answer(const QUuid& session) const;
    // The wait for the answer, counted as waiting from this call on; it ends with
    // CancelledError when the session is cancelled first.
    OneShotWaiters<DragConflictResolution>::Awaiter waitForAnswer(const QUuid& session);
    // Records the answer and resumes every item waiting for it.
    void answer(const QUuid& session, DragConflictResolution resolution);

    // The names items take in the drop folder when the user chooses other names.
    bool hasOtherNames(const QUuid& session) const { return otherNames_.contains(session); }
    void setOtherNames(const QUuid& session, QHash<QString, QString> namesByPath);
    std::optional<QString> otherName(const QUuid& session, const QString& path) const;

    // True once it is the item's turn to copy; false when the session's turns ended first.
    Task<bool> waitForTurn(QString path, QUuid session);
    // The item copying finished: the next waiting item takes its turn.
    void advanceTurns(const QUuid& session);
    // Every item waiting for its turn gives up.
    void endTurns(const QUuid& session);

private:
    void failAnswerWaiters(const QUuid& session);

    std::optional<DragTransferSession> current_;
    QSet<QUuid> cancelled_;
    QHash<QUuid, DragConflictResolution> answers_;
    QHash<QUuid, QList<QUuid>> answerWaiterIDs_;
    OneShotWaiters<DragConflictResolution> answerWaiters_;
    // Session → item path → name.
    QHash<QUuid, QHash<QString, QString>> otherNames_;
    // Session → path of the item now copying.
    QHash<QUuid, QString> activeFiles_;
    // Session → items waiting for their turn, as (path, waiter).
    QHash<QUuid, QList<std::pair<QString, QUuid>>> turnQueues_;
    OneShotWaiters<bool> turnWaiters_;
};
