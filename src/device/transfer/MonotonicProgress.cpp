/*
 * Forwards each progress report with its fraction raised to the highest seen so far, and drops
 * every report once closed.
 */
#include "device/transfer/MonotonicProgress.h"

#include <algorithm>

void MonotonicProgress::report(TransferProgress progress) {
    if (closed_ || !progress_) {
        return;
    }
    // E.g. fractions 0.4 then 0.3 both go out as 0.4.
    highest_ = std::max(highest_, progress.fractionCompleted);
    progress.fractionCompleted = highest_;
    progress_(progress);
}

TransferProgressHandler
MonotonicProgress::handler(const std::shared_ptr<MonotonicProgress>& shared) {
    return [shared](const TransferProgress& progress) { shared->report(progress); };
}
