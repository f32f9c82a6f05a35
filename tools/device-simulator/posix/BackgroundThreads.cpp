/*
 * Counts detached threads: start raises the count before the thread exists, so waitUntilIdle
 * cannot see zero while one is starting, and each thread lowers it and wakes waiters after its
 * work returns.
 */
#include "posix/BackgroundThreads.h"

#include <thread>

namespace devicesim {

void BackgroundThreads::start(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    // The thread captures this, so the object must outlive every thread it started.
    std::thread([this, work = std::move(work)] {
        work();
        std::lock_guard lock(mutex_);
        --running_;
        finished_.notify_all();
    }).detach();
}

bool BackgroundThreads::waitUntilIdle(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return finished_.wait_for(lock, timeout, [this] { return running_ == 0; });
}

} // namespace devicesim
