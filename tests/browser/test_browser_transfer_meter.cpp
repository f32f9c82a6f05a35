// The progress sheet's arithmetic on a manual clock: fraction by bytes or by items, speed only
// after a short while and only for what moved since the measurement started, nothing while
// the transfer waits for the device.
#include "async/ManualClock.h"
#include "browser/TransferMeter.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Sizes = QList<std::optional<qint64>>;

// Each case sets item sizes, reported fractions, a starting fraction, elapsed time and pause.
// Bytes done is Σ size×fraction: {30,10} at {1,0.5} gives 35 of 40, 35 B/s over 1 s and 5/35 s
// remaining. With baseline 0.4 of 100, only 10 bytes count over 0.5 s, giving 20 B/s. No speed
// shows at 300 ms but one does at 400 ms. An unknown size switches the fraction to items,
// (1+0.5)/2 = 0.75, and the time remaining comes from that fraction's rate. Missing fractions
// count as 0, so 5 of 20 gives 0.25.
TEST(TransferMeter, measuresFractionSpeedAndRemainingTime) {
    const struct {
        const char* name;
        Sizes sizes;
        QList<double> fractions;
        double baseline;
        std::chrono::milliseconds elapsed;
        bool paused;
        double fraction;
        std::optional<double> speed;
        std::optional<double> remaining;
    } cases[] = {
        {"bytes over the time measured", {10}, {0.8}, 0, 400ms, false, 0.8, 8 / 0.4, 2 / 20.0},
        {"sizes weigh the items", {30, 10}, {1, 0.5}, 0, 1s, false, 35 / 40.0, 35, 5 / 35.0},
        {"too early for a speed", {10}, {0.6}, 0, 300ms, false, 0.6, {}, {}},
        {"only what moved since the start counts",
         {100},
         {0.5},
         0.4,
         500ms,
         false,
         0.5,
         (50 - 40) / 0.5,
         50 / 20.0},
        {"nothing moved yet", {100}, {0.4}, 0.4, 1s, false, 0.4, {}, {}},
        {"waiting for the device", {100}, {0.5}, 0, 1s, true, 0.5, {}, {}},
        {"an unknown size counts items, without a speed",
         {10, {}},
         {1, 0.5},
         0,
         1s,
         false,
         0.75,
         {},
         0.25 / 0.75},
        {"reports past the end are the end", {10}, {1.7}, 0, 1s, false, 1, 10, 0},
        {"nothing to copy is done", {0, 0}, {0, 0}, 0, 1s, false, 1, {}, {}},
        {"items not reported yet are at their start", {10, 10}, {0.5}, 0, 1s, false, 0.25, 5, 3},
    };
    for (const auto& item : cases) {
        ManualClock clock;
        TransferMeter meter(clock);
        // The order matters: the measurement starts at the baseline, time passes, and then the
        // optional pause comes just before the reading.
        meter.start(item.baseline);
        clock.advance(item.elapsed);
        if (item.paused) {
            meter.pause();
        }
        // A fresh state per case, filled in only by measure, so no case sees another case's
        // numbers.
        FileTransferState state =
            FileTransferState::started(FileTransferState::Direction::upload, 1);
        meter.measure(state, item.sizes, item.fractions);
        EXPECT_DOUBLE_EQ(state.fractionCompleted, item.fraction) << item.name;
        EXPECT_EQ(state.bytesPerSecond.has_value(), item.speed.has_value()) << item.name;
        if (state.bytesPerSecond && item.speed) {
            EXPECT_DOUBLE_EQ(*state.bytesPerSecond, *item.speed) << item.name;
        }
        EXPECT_EQ(state.estimatedTimeRemaining.has_value(), item.remaining.has_value())
            << item.name;
        if (state.estimatedTimeRemaining && item.remaining) {
            EXPECT_DOUBLE_EQ(*state.estimatedTimeRemaining, *item.remaining) << item.name;
        }
    }
}

// A total exists only when every size is known. An empty list totals 0, which matches the "nothing
// to copy is done" case.
TEST(TransferMeter, aTotalOnlyWhenEverySizeIsKnown) {
    EXPECT_EQ(knownTotal({3, 4}), 7);
    EXPECT_EQ(knownTotal({3, {}, 4}), std::nullopt);
    EXPECT_EQ(knownTotal({}), 0);
}

} // namespace
