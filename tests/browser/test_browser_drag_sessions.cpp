// The drag sessions' bookkeeping: one item copies at a time, in the order the items asked;
// an item that gave up while waiting passes its turn on; one answer resumes every item
// waiting for it; a cancelled session refuses its later items until it completes.
#include "EventLoop.h"
#include "async/CancelledError.h"
#include "browser/DragSessions.h"

#include <gtest/gtest.h>

namespace {

class DragSessionsTest : public testing::Test {
protected:
    // Records "path:turn" or "path:gave up" once the item's wait ends.
    Task<void> takeTurn(QString path) {
        const bool turn = co_await sessions.waitForTurn(path, session);
        outcomes.append(path + (turn ? ":turn" : ":gave up"));
    }
    // Records "name:answer" once the wait for the answer ends.
    Task<void> waitForAnswer(QString name) {
        try {
            const DragConflictResolution answer = co_await sessions.waitForAnswer(session);
            outcomes.append(name + (answer == DragConflictResolution::replaceAll ? ":replace"
                                                                                 : ":other names"));
        } catch (const CancelledError&) {
            outcomes.append(name + ":cancelled");
        }
    }

    DragSessions sessions;
    QUuid session = QUuid::createUuid();
    QStringList outcomes;
};

TEST_F(DragSessionsTest, itemsCopyOneAtATimeInTheOrderTheyAsked) {
    spawn(takeTurn("a"));
    spawn(takeTurn("b"));
    const TaskHandle<void> leaving = spawn(takeTurn("c"));
    spawn(takeTurn("d"));
    settle();
    EXPECT_EQ(outcomes, QStringList{"a:turn"});

    sessions.advanceTurns(session);
    settle();
    EXPECT_EQ(outcomes, (QStringList{"a:turn", "b:turn"}));

    // c gives up while waiting; its turn goes to d.
    leaving.cancel();
    settle();
    sessions.advanceTurns(session);
    settle();
    EXPECT_EQ(outcomes, (QStringList{"a:turn", "b:turn", "d:turn"}));

    sessions.advanceTurns(session);
    spawn(takeTurn("e"));
    settle();
    EXPECT_EQ(outcomes.last(), "e:turn") << "with nobody copying, the next item goes at once";
}

TEST_F(DragSessionsTest, endingTheTurnsReleasesEveryWaitingItem) {
    spawn(takeTurn("a"));
    spawn(takeTurn("b"));
    spawn(takeTurn("c"));
    settle();
    sessions.endTurns(session);
    settle();
    EXPECT_EQ(outcomes, (QStringList{"a:turn", "b:gave up", "c:gave up"}));
}

TEST_F(DragSessionsTest, oneAnswerResumesEveryItemAndStaysForLaterOnes) {
    spawn(waitForAnswer("a"));
    spawn(waitForAnswer("b"));
    settle();
    EXPECT_TRUE(outcomes.isEmpty());
    sessions.answer(session, DragConflictResolution::useProvidedNames);
    settle();
    EXPECT_EQ(outcomes, (QStringList{"a:other names", "b:other names"}));
    EXPECT_EQ(sessions.answer(session), DragConflictResolution::useProvidedNames);
    EXPECT_EQ(sessions.answer(QUuid::createUuid()), std::nullopt) << "answers are per session";
}

TEST_F(DragSessionsTest, aCancelledSessionFailsItsWaitersAndRefusesLaterItemsUntilItCompletes) {
    sessions.setOtherNames(session, {{"/sdcard/a.jpg", "a(2).jpg"}});
    EXPECT_EQ(sessions.otherName(session, "/sdcard/a.jpg"), "a(2).jpg");
    spawn(waitForAnswer("a"));
    settle();
    sessions.cancel(session);
    settle();
    EXPECT_EQ(outcomes, QStringList{"a:cancelled"});
    EXPECT_TRUE(sessions.isCancelled(session));
    EXPECT_FALSE(sessions.hasOtherNames(session));

    spawn(takeTurn("late"));
    settle();
    EXPECT_EQ(outcomes.last(), "late:gave up");

    sessions.forget(session, false);
    EXPECT_TRUE(sessions.isCancelled(session)) << "a failed drag keeps refusing";
    sessions.forget(session, true);
    EXPECT_FALSE(sessions.isCancelled(session));
}

TEST_F(DragSessionsTest, cancellingTheCopyingSessionStopsItsCopiesAndWaitingItems) {
    sessions.current() = DragTransferSession{session, {}, {}, {}, {}, {}};
    const TaskHandle<void> copy = spawn(takeTurn("a"));
    spawn(takeTurn("b"));
    settle();
    sessions.current()->tasks.insert("a", copy);
    sessions.cancelCurrent();
    settle();
    EXPECT_EQ(outcomes, (QStringList{"a:turn", "b:gave up"}));
    EXPECT_TRUE(copy.isCancelled());
    EXPECT_TRUE(sessions.isCancelled(session));
    sessions.forget(session, false);
    EXPECT_FALSE(sessions.current());
}

} // namespace
