// The progress sheet's arithmetic: how far a transfer is from how far each item is, and its
// speed and remaining time measured from a start that leaves out any wait for the device.
#pragma once

#include "async/Clock.h"
#include "browser/FileTransferState.h"

#include <QList>

#include <optional>

// The sum of the sizes when every one of them is known.
std::optional<qint64> knownTotal(const QList<std::optional<qint64>>& sizes);

class TransferMeter {
public:
    // Speed is measured only after this long, so the first reports do not make it jump.
    static constexpr double speedMeasurementDelay = 0.3;

    explicit TransferMeter(Clock& clock) : clock_(clock) {}

    // Measures from now, counting only what moves beyond `fraction`: at the first item and
    // again when the transfer continues after the device came back.
    void start(double fraction);
    // No speed or remaining time until the next start: the transfer waits for the device.
    void pause();

    // Sets `state`'s fraction, speed and remaining time from each item's size (absent when
    // unknown) and its own fraction. With every size known the fraction counts bytes and the
    // speed is in bytes; otherwise each item weighs the same and no speed is shown.
    void measure(FileTransferState& state, const QList<std::optional<qint64>>& sizes,
                 const QList<double>& itemFractions) const;

private:
    std::optional<double> secondsMeasured() const;

    Clock& clock_;
    std::optional<Clock::Instant> startedAt_;
    double baseline_ = 0;
};
