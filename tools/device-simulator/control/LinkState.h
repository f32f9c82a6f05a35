// The link between the phone and the computer: a one-way delay for every message and a
// bandwidth in each direction, as a USB cable or Wi-Fi gives them. Off, messages pass at once.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

namespace devicesim {

struct LinkSettings {
    std::chrono::microseconds delay{0};
    uint64_t bytesPerSecond = 0; // 0: no limit
};

class LinkState {
public:
    void set(std::optional<LinkSettings> settings);
    std::optional<LinkSettings> settings() const;

private:
    mutable std::mutex mutex_;
    std::optional<LinkSettings> settings_;
};

} // namespace devicesim
