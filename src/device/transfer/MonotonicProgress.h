// Passes a transfer's progress reports on to the caller, never letting the fraction go back
// (adb's percentages and the measured copy interleave) and dropping reports that arrive once
// the transfer has ended (adb's output may reach us after its run has returned).
#pragma once

#include "device/model/TransferProgress.h"

#include <memory>

class MonotonicProgress {
public:
    explicit MonotonicProgress(TransferProgressHandler progress) : progress_(std::move(progress)) {}

    void report(TransferProgress progress);
    void close() { closed_ = true; }

    // A handler that reports through `shared` for as long as it lives.
    static TransferProgressHandler handler(const std::shared_ptr<MonotonicProgress>& shared);

private:
    TransferProgressHandler progress_;
    double highest_ = 0;
    bool closed_ = false;
};
