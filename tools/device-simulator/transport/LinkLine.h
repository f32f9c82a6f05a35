// One direction of a connection's link. A message takes its size over the bandwidth, after the
// messages before it, and then the one-way delay; a thread of the connection takes each when it
// is due, in order. While anything is on the line, later messages queue behind it even when the
// link has been switched off meanwhile, so that their order holds.
#pragma once

#include "control/LinkState.h"
#include "transport/ADBMessage.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

namespace devicesim {

class LinkLine {
public:
    using Clock = std::chrono::steady_clock;

    // Places the message on the line. Returns when its last byte has left the sender, who
    // waits until then, as a sender on a slow link does.
    Clock::time_point carry(ADBMessage message, const LinkSettings& settings);
    // The next message once it is due; nothing once the line is stopped, or finished and empty.
    // The message stays counted as on the line until handedOn().
    std::optional<ADBMessage> takeDue();
    void handedOn();
    // Nothing on the line and nothing being handed on.
    bool idle() const;
    // What is on the line is lost.
    void stop();
    // What is on the line still arrives, then takeDue() ends.
    void finish();

private:
    struct Carried {
        Clock::time_point due;
        ADBMessage message;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Carried> messages_;
    bool handingOn_ = false;
    bool stopped_ = false;
    bool finishing_ = false;
    Clock::time_point free_{};    // when the line has sent what it holds
    Clock::time_point lastDue_{}; // arrivals never overtake each other
};

} // namespace devicesim
