/*
 * The steady clock's sleep is a LeafWait over a single-shot precise QTimer. Both the timeout and a
 * cancellation call wake(), and end() lets only the first of them resume the task.
 */
#include "async/Clock.h"

#include "async/LeafWait.h"

#include <QTimer>

namespace {

class TimerAwaiter : public LeafWait {
public:
    explicit TimerAwaiter(Clock::Duration duration) : duration_(duration) {}

    // A zero or negative duration finishes without suspending.
    bool await_ready() { return cancelledBeforeStart() || duration_ <= Clock::Duration::zero(); }

    void await_suspend(std::coroutine_handle<> handle) {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, [this] { wake(); });
        // Rounding up to whole milliseconds keeps the sleep from ending early; for example, 1500
        // µs waits 2 ms.
        timer_.start(std::chrono::ceil<std::chrono::milliseconds>(duration_));
        suspend(handle, [this] { wake(); });
    }

private:
    void wake() {
        if (end()) {
            timer_.stop();
        }
    }

    Clock::Duration duration_;
    QTimer timer_;
};

} // namespace

Clock::Instant SteadyClock::now() const {
    return std::chrono::steady_clock::now();
}

Task<void> SteadyClock::sleep(Duration duration) {
    co_await TimerAwaiter(duration);
}

Clock& steadyClock() {
    static SteadyClock clock;
    return clock;
}
