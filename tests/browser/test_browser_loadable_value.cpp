// The inspector's loadable values: a new load or a reset stops the one under way, an answer
// given at once is kept, and the views hear of each change once.
#include "EventLoop.h"
#include "Gates.h"
#include "async/CancelledError.h"
#include "browser/LoadableValue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Each load here runs answerAfter, which reports into the fixture; the two callbacks given to
// value only count how often the value and the loading flag change, so tests can check that each
// change is announced once.
class LoadableValueTest : public testing::Test {
protected:
    // Answers `answer` once its gate opens; notes a cancellation instead.
    Task<void> answerAfter(QString gate, int answer) {
        try {
            co_await gates.pass(gate);
        } catch (const CancelledError&) {
            // A cancelled load records its gate and returns without calling finish, so the value
            // keeps whatever it showed before.
            cancelled.append(gate);
            co_return;
        }
        value.finish(answer);
    }

    Gates gates;
    QStringList cancelled;
    int valueChanges = 0;
    int loadingChanges = 0;
    LoadableValue<int> value{[this] { ++valueChanges; }, [this] { ++loadingChanges; }};
};

TEST_F(LoadableValueTest, aLoadShowsItsStandInUntilTheAnswerArrives) {
    gates.close("first");
    // The second argument is the interim value shown while the gate stays closed.
    value.load(answerAfter("first", 7), 3);
    EXPECT_EQ(value.value(), 3);
    EXPECT_TRUE(value.isLoading());
    gates.open("first");
    settle();
    EXPECT_EQ(value.value(), 7);
    EXPECT_FALSE(value.isLoading());
    // Two value changes: the interim 3, then 7. Two loading changes: on at the load, off at the
    // answer.
    EXPECT_EQ(valueChanges, 2);
    EXPECT_EQ(loadingChanges, 2);
}

TEST_F(LoadableValueTest, anAnswerGivenAtOnceIsKept) {
    // No gate named "open" was closed, so passing it does not wait: finish(5) runs inside load,
    // and load must neither leave the value loading nor drop the 5.
    value.load(answerAfter("open", 5));
    EXPECT_EQ(value.value(), 5);
    EXPECT_FALSE(value.isLoading());
}

TEST_F(LoadableValueTest, aNewLoadOrAResetStopsTheLoadUnderWay) {
    gates.close("first");
    gates.close("second");
    value.load(answerAfter("first", 1));
    // Starting the second load cancels the first; settle lets the cancellation reach the suspended
    // coroutine.
    value.load(answerAfter("second", 2));
    settle();
    EXPECT_EQ(cancelled, QStringList{"first"});
    EXPECT_TRUE(value.isLoading());

    value.reset();
    settle();
    EXPECT_EQ(cancelled, (QStringList{"first", "second"}));
    EXPECT_EQ(value.value(), std::nullopt);
    EXPECT_FALSE(value.isLoading());
    EXPECT_EQ(valueChanges, 0) << "nothing was ever shown";
    // Loading turned on once for the first load, stayed on through the second, and turned off once
    // at the reset, giving 2.
    EXPECT_EQ(loadingChanges, 2);
}

TEST_F(LoadableValueTest, goingAwayStopsTheLoad) {
    gates.close("kept");
    auto shortLived = std::make_unique<LoadableValue<int>>([] {}, [] {});
    shortLived->load([](Gates& gates, QStringList& cancelled) -> Task<void> {
        try {
            co_await gates.pass("kept");
        } catch (const CancelledError&) {
            cancelled.append("kept");
        }
    }(gates, cancelled));
    // Destroying the LoadableValue must cancel its load; after settle the coroutine has caught
    // CancelledError.
    shortLived.reset();
    settle();
    EXPECT_EQ(cancelled, QStringList{"kept"});
}

} // namespace
