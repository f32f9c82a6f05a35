/*
 * Computes a transfer's fraction completed, speed and remaining time from per-item sizes and
 * fractions, timed against the injected clock. start records the moment measuring began and the
 * fraction already reached by then. pause clears that moment, so measure yields no speed or time
 * until start is called again. measure reads both values on every call.
 */
#include "browser/TransferMeter.h"

#include <algorithm>
#include <chrono>

std::optional<qint64> knownTotal(const QList<std::optional<qint64>>& sizes) {
    qint64 total = 0;
    for (const std::optional<qint64>& size : sizes) {
        // One unknown size makes the whole total unknown, and measure then weighs items equally.
        // An empty list gives a known total of 0.
        if (!size) {
            return std::nullopt;
        }
        total += *size;
    }
    return total;
}

void TransferMeter::start(double fraction) {
    startedAt_ = clock_.now();
    baseline_ = fraction;
}

void TransferMeter::pause() {
    startedAt_.reset();
}

std::optional<double> TransferMeter::secondsMeasured() const {
    if (!startedAt_) {
        return std::nullopt;
    }
    return std::chrono::duration<double>(clock_.now() - *startedAt_).count();
}

void TransferMeter::measure(FileTransferState& state, const QList<std::optional<qint64>>& sizes,
                            const QList<double>& itemFractions) const {
    const auto fractionOf = [&](qsizetype index) {
        // A missing fraction counts as 0, and any value outside 0 to 1 is clamped.
        return index < itemFractions.size() ? std::clamp(itemFractions.at(index), 0.0, 1.0) : 0.0;
    };
    // Cleared first so that a call which cannot measure leaves none of the earlier values behind.
    state.bytesPerSecond.reset();
    state.estimatedTimeRemaining.reset();
    const std::optional<double> elapsed = secondsMeasured();
    const bool measurable = elapsed && *elapsed > speedMeasurementDelay;
    if (const std::optional<qint64> total = knownTotal(sizes)) {
        double done = 0;
        for (qsizetype index = 0; index < sizes.size(); ++index) {
            done += fractionOf(index) * double(*sizes.at(index));
        }
        // A total under one byte, such as a batch of empty files, counts as complete.
        state.fractionCompleted = *total < 1 ? 1 : done / double(*total);
        // Counts only the bytes moved since start. With a total of 1000, a baseline of 0.4 and
        // done at 700, moved is 300.
        const double moved = done - double(*total) * baseline_;
        if (measurable && *total > 0 && moved > 0) {
            state.bytesPerSecond = moved / *elapsed;
            // Remaining bytes divided by the speed. For example, 300 bytes moved in 2 s is 150
            // B/s, so 300 bytes left take 2 s.
            state.estimatedTimeRemaining =
                std::max(double(*total) - done, 0.0) / *state.bytesPerSecond;
        }
        return;
    }
    double sum = 0;
    for (qsizetype index = 0; index < sizes.size(); ++index) {
        sum += fractionOf(index);
    }
    // With a size unknown, each item weighs 1/n. An empty list divides by 1 and gives 0.
    state.fractionCompleted = sum / double(std::max(sizes.size(), qsizetype(1)));
    const double gained = state.fractionCompleted - baseline_;
    if (measurable && gained > 0) {
        // Remaining fraction divided by the fraction gained per second. For example, 0.2 gained in
        // 4 s leaves 0.6 to go in 12 s. bytesPerSecond stays unset here.
        state.estimatedTimeRemaining =
            std::max(1 - state.fractionCompleted, 0.0) / (gained / *elapsed);
    }
}
