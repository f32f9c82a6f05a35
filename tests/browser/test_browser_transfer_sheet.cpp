// The progress sheet's own state on a manual clock: the progress of one transfer from
// preparing to its end, the wait for a lost phone that Continue, Cancel or the end closes, and
// the name question that holds a transfer back; the views hear of each change once.
#include "EventLoop.h"
#include "async/ManualClock.h"
#include "async/Spawn.h"
#include "browser/TransferSheet.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using Sizes = QList<std::optional<qint64>>;

// The two callbacks count how often progress and the question are reported, so the tests can check
// each change is told once.
class TransferSheetTest : public testing::Test {
protected:
    ManualClock clock;
    int progressChanges = 0;
    int questionChanges = 0;
    // The clock and counters are declared above the sheet, so they already exist when the sheet is
    // constructed with them.
    TransferSheet sheet{clock, [this] { ++progressChanges; }, [this] { ++questionChanges; }};
};

TEST_F(TransferSheetTest, progressRunsFromPreparingThroughEachItemToTheEnd) {
    // Before start there is no transfer, so progress shown now is ignored.
    sheet.showProgress(std::nullopt, {10}, {0.5});
    EXPECT_FALSE(sheet.progress()) << "no transfer, no progress";

    sheet.start(FileTransferState::Direction::download, 2);
    ASSERT_TRUE(sheet.progress());
    EXPECT_TRUE(sheet.progress()->isPreparing);
    EXPECT_TRUE(sheet.isBusy());
    sheet.beginCopying();
    EXPECT_FALSE(sheet.progress()->isPreparing);

    // Index 1 is shown as currentItemIndex 2, so the shown count is one-based. At 1 s, item 0
    // counts as complete and item 1 as half: 30 + 5 of 40, so 35 B/s.
    sheet.setCurrentItem("b.jpg", 1);
    clock.advance(1s);
    sheet.showItemProgress(1, std::nullopt, Sizes{30, 10}, 0.5);
    const FileTransferState& state = *sheet.progress();
    EXPECT_EQ(state.currentItemIndex, 2);
    EXPECT_EQ(state.currentFileName, "b.jpg");
    EXPECT_DOUBLE_EQ(state.fractionCompleted, 35 / 40.0) << "the first item is done";
    EXPECT_EQ(state.bytesPerSecond, 35);

    sheet.showProgress(QStringLiteral("inner/c.jpg"), Sizes{30, 10}, {1, 0.5});
    EXPECT_EQ(sheet.progress()->currentFileName, "inner/c.jpg");
    const int changes = progressChanges;
    // The fractions are the same and the name is empty, and the test expects no notification.
    sheet.showProgress(QString(), Sizes{30, 10}, {1, 0.5});
    EXPECT_EQ(progressChanges, changes) << "the same progress is not told again";

    sheet.close();
    EXPECT_FALSE(sheet.progress());
    EXPECT_FALSE(sheet.isBusy());
}

// Every case first builds a measured speed. Waiting then clears the speed and the time remaining.
// Continue ends the wait with true; cancelling or closing ends it with false. close() resets the
// sheet for the next case.
TEST_F(TransferSheetTest, aWaitForThePhoneEndsWithContinueCancelOrTheEnd) {
    const struct {
        const char* name;
        std::function<void(TransferSheet&)> end;
        bool continues;
    } cases[] = {
        {"continue", [](TransferSheet& sheet) { sheet.continueAfterWait(); }, true},
        {"cancel", [](TransferSheet& sheet) { sheet.beginCancelling(); }, false},
        {"the end", [](TransferSheet& sheet) { sheet.close(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sheet.start(FileTransferState::Direction::upload, 1);
        sheet.beginCopying();
        clock.advance(1s);
        sheet.showItemProgress(0, std::nullopt, Sizes{100}, 0.4);
        ASSERT_TRUE(sheet.progress()->bytesPerSecond);

        // settle runs the event loop so the spawned wait is truly suspended before it is checked.
        const TaskHandle<bool> wait = spawn(sheet.waitForPhone());
        settle();
        ASSERT_FALSE(wait.isFinished());
        EXPECT_TRUE(sheet.progress()->isWaitingForConnection);
        EXPECT_FALSE(sheet.progress()->bytesPerSecond);
        EXPECT_FALSE(sheet.progress()->estimatedTimeRemaining);
        c.end(sheet);
        settle();
        ASSERT_TRUE(wait.isFinished());
        EXPECT_EQ(wait.finishedResult(), c.continues);
        sheet.close();
    }
}

// The minute of waiting and the 40 bytes done before it are left out. The count restarts at 0.4 on
// continue, so 0.5 a second later gives 10 B/s of 100.
TEST_F(TransferSheetTest, afterContinueSpeedCountsOnlyWhatMovesFromThere) {
    sheet.start(FileTransferState::Direction::upload, 1);
    sheet.beginCopying();
    clock.advance(1s);
    sheet.showItemProgress(0, std::nullopt, Sizes{100}, 0.4);
    const TaskHandle<bool> wait = spawn(sheet.waitForPhone());
    settle();
    clock.advance(1min);
    sheet.showItemProgress(0, std::nullopt, Sizes{100}, 0.4);
    EXPECT_FALSE(sheet.progress()->bytesPerSecond) << "no speed while waiting";

    sheet.continueAfterWait();
    EXPECT_FALSE(sheet.progress()->isWaitingForConnection);
    clock.advance(1s);
    sheet.showItemProgress(0, std::nullopt, Sizes{100}, 0.5);
    EXPECT_EQ(sheet.progress()->bytesPerSecond, 10) << "the wait and what came before it";
    // The wait still needs the event loop after continueAfterWait before it reports finished.
    settle();
    EXPECT_TRUE(wait.isFinished());
}

// A question holds one pending transfer together with its names. takeQuestioned hands it over once
// and clears the question, so asking and taking count as exactly 2 question changes.
// questionedDrag gives an id only when the held transfer is a drag.
TEST_F(TransferSheetTest, theNameQuestionHoldsItsTransferUntilTakenOnce) {
    EXPECT_FALSE(sheet.takeQuestioned().has_value());
    EXPECT_EQ(questionChanges, 0);

    const QUrl folder = QUrl::fromLocalFile("/home/user/Pictures");
    sheet.ask(PendingDownload{{}, folder}, {"a.jpg"});
    ASSERT_TRUE(sheet.question());
    EXPECT_EQ(sheet.question()->names, QStringList{"a.jpg"});
    EXPECT_TRUE(sheet.isBusy());
    EXPECT_EQ(sheet.questionedDrag(), std::nullopt);
    const std::optional<PendingTransfer> taken = sheet.takeQuestioned();
    ASSERT_TRUE(taken);
    ASSERT_TRUE(std::holds_alternative<PendingDownload>(*taken));
    EXPECT_EQ(std::get<PendingDownload>(*taken).folder, folder);
    EXPECT_FALSE(sheet.question());
    EXPECT_FALSE(sheet.isBusy());
    EXPECT_FALSE(sheet.takeQuestioned().has_value());
    EXPECT_EQ(questionChanges, 2);

    const QUuid drag = QUuid::createUuid();
    sheet.ask(PendingDrag{drag}, {"b.jpg"});
    EXPECT_EQ(sheet.questionedDrag(), drag);
    sheet.takeQuestioned();
    EXPECT_EQ(sheet.questionedDrag(), std::nullopt);
}

} // namespace
