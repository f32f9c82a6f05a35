/*
 * Stores the link settings under a mutex; settings() returns a copy, so a reader gets a delay and
 * bandwidth that were set together even while set replaces them.
 */
#include "control/LinkState.h"

namespace devicesim {

void LinkState::set(std::optional<LinkSettings> settings) {
    std::lock_guard lock(mutex_);
    settings_ = settings;
}

std::optional<LinkSettings> LinkState::settings() const {
    std::lock_guard lock(mutex_);
    return settings_;
}

} // namespace devicesim
