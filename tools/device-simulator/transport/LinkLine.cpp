/*
 * Models one direction of a link as a queue with a sending time and a delay. carry() works out
 * when each message's last byte leaves, tracked in free_, and when it arrives, tracked in
 * lastDue_, then queues it. takeDue() hands messages out in queue order once each is due.
 * handingOn_ covers the gap between takeDue() and handedOn(), so idle() stays false while a taken
 * message is still being delivered.
 */
#include "transport/LinkLine.h"

#include <algorithm>

namespace devicesim {

LinkLine::Clock::time_point LinkLine::carry(ADBMessage message, const LinkSettings& settings) {
    Clock::time_point departed;
    {
        std::lock_guard lock(mutex_);
        // Only one message is sent at a time: a message starts once the previous one has left, or
        // now if the line is already free.
        const auto start = std::max(Clock::now(), free_);
        departed = start;
        if (settings.bytesPerSecond > 0) {
            // Example: at 1000 bytes/s, a header plus payload totalling 500 bytes leaves 0.5 s
            // after it starts. A bandwidth of zero or less adds no sending time.
            const double seconds = static_cast<double>(messageHeaderSize + message.payload.size()) /
                                   static_cast<double>(settings.bytesPerSecond);
            departed +=
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
        }
        free_ = departed;
        // The max keeps arrivals in order when the delay shrinks between messages: a message sent
        // just after one due at t+100 ms, with the delay now 10 ms, still arrives no earlier than
        // t+100 ms.
        lastDue_ = std::max(departed + settings.delay, lastDue_);
        messages_.push_back({lastDue_, std::move(message)});
    }
    changed_.notify_all();
    return departed;
}

std::optional<ADBMessage> LinkLine::takeDue() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // stop() ends the wait at once, while finish() ends it only after the queue has drained.
        if (stopped_ || (finishing_ && messages_.empty())) {
            return std::nullopt;
        }
        if (messages_.empty()) {
            changed_.wait(lock);
            continue;
        }
        const auto due = messages_.front().due;
        if (Clock::now() < due) {
            // Wakes at the due time, or earlier on any notify; the loop re-checks because the
            // flags or the front may have changed meanwhile.
            changed_.wait_until(lock, due);
            continue;
        }
        ADBMessage message = std::move(messages_.front().message);
        messages_.pop_front();
        // Keeps idle() false until the caller reports handedOn().
        handingOn_ = true;
        return message;
    }
}

void LinkLine::handedOn() {
    std::lock_guard lock(mutex_);
    handingOn_ = false;
}

bool LinkLine::idle() const {
    std::lock_guard lock(mutex_);
    return messages_.empty() && !handingOn_;
}

void LinkLine::stop() {
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        messages_.clear();
    }
    changed_.notify_all();
}

void LinkLine::finish() {
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    changed_.notify_all();
}

} // namespace devicesim
