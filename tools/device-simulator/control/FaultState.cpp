/*
 * Holds the switchable faults behind one mutex, written by control commands and read by the
 * threads moving the phone's data. Silence is waited out on a condition variable that setSilent
 * signals, with a 50 ms timeout so the abandoned callback is checked again. The rate limit is one
 * shared schedule, nextSlot_, which each pass books forward by the time its bytes take at the set
 * rate, so concurrent streams share the bandwidth. The drop budget counts down across all passes,
 * and the pass that spends its last byte is marked for the drop.
 */
#include "control/FaultState.h"

#include <algorithm>
#include <thread>

namespace devicesim {

namespace {
// Waits re-check their conditions this often, so that a dropped connection or a changed
// fault ends them promptly.
constexpr auto pollInterval = std::chrono::milliseconds(50);
} // namespace

void FaultState::setAuthorisationRefused(bool refused) {
    std::lock_guard lock(mutex_);
    authorisationRefused_ = refused;
}

bool FaultState::authorisationRefused() const {
    std::lock_guard lock(mutex_);
    return authorisationRefused_;
}

void FaultState::setSilent(bool silent) {
    {
        std::lock_guard lock(mutex_);
        silent_ = silent;
    }
    // Notifying after the lock is released spares woken waiters from blocking on it straight away.
    changed_.notify_all();
}

// `abandoned` is called with the mutex held, so it must not call into this FaultState.
bool FaultState::waitUntilAudible(const std::function<bool()>& abandoned) const {
    std::unique_lock lock(mutex_);
    while (silent_) {
        if (abandoned()) {
            return false;
        }
        // The while loop rechecks silent_ after each timeout or spurious wakeup.
        changed_.wait_for(lock, pollInterval);
    }
    return true;
}

void FaultState::setRate(std::optional<uint64_t> bytesPerSecond) {
    std::lock_guard lock(mutex_);
    rate_ = bytesPerSecond;
    // Moving nextSlot_ to now discards time booked at the old rate, so the new rate applies from
    // this moment.
    nextSlot_ = std::chrono::steady_clock::now();
}

void FaultState::setDropAfter(std::optional<uint64_t> bytes) {
    std::lock_guard lock(mutex_);
    dropBudget_ = bytes;
}

size_t FaultState::chunkLimit(size_t maximum) const {
    std::lock_guard lock(mutex_);
    if (!rate_) {
        return maximum;
    }
    // About ten pieces a second, never below 512 bytes.
    const uint64_t piece = std::max<uint64_t>(512, *rate_ / 10);
    return static_cast<size_t>(std::min<uint64_t>(maximum, piece));
}

FaultState::Passage FaultState::pass(size_t bytes, const std::function<bool()>& abandoned) {
    Passage passage{bytes, false};
    {
        std::lock_guard lock(mutex_);
        if (dropBudget_) {
            // With a budget of 300 and 1000 offered, 300 pass, the budget reaches 0, the drop is
            // due and the budget is cleared, so later passes are unlimited. A budget of 0 lets 0
            // bytes pass and makes the drop due at once.
            passage.bytes = static_cast<size_t>(std::min<uint64_t>(bytes, *dropBudget_));
            *dropBudget_ -= passage.bytes;
            if (*dropBudget_ == 0) {
                passage.dropAfterwards = true;
                dropBudget_.reset();
            }
        }
    }
    // Waits outside the lock; only the bytes that may pass are charged to the rate.
    waitForRate(passage.bytes, abandoned);
    return passage;
}

void FaultState::waitForRate(size_t bytes, const std::function<bool()>& abandoned) {
    std::chrono::steady_clock::time_point due;
    {
        std::lock_guard lock(mutex_);
        if (!rate_ || bytes == 0) {
            return;
        }
        const auto now = std::chrono::steady_clock::now();
        // A schedule behind the current time restarts from now, so idle time is not saved up as
        // credit for a later burst.
        const auto start = std::max(now, nextSlot_);
        // 5000 bytes at 10000 bytes per second book 0.5 s.
        const auto duration = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(static_cast<double>(bytes) /
                                          static_cast<double>(*rate_)));
        // The slot stays booked even if the wait below is abandoned.
        nextSlot_ = start + duration;
        due = nextSlot_;
    }
    // Sleeps in steps of at most 50 ms, ending early when the limit is lifted or `abandoned` turns
    // true; `abandoned` runs without the lock here.
    while (std::chrono::steady_clock::now() < due) {
        {
            std::lock_guard lock(mutex_);
            if (!rate_) {
                return; // the limit was lifted meanwhile
            }
        }
        if (abandoned()) {
            return;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            pollInterval, due - std::chrono::steady_clock::now()));
    }
}

} // namespace devicesim
