/*
 * Catches the work's failure so that the discard runs only then, and cancels and awaits the poller
 * before rethrowing that failure.
 */
#include "device/transfer/CopyStep.h"

Task<void> runCopyStep(std::optional<TaskHandle<void>> poller, StepWork work, StepWork discard) {
    std::exception_ptr failure;
    try {
        co_await work();
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await discard();
    }
    if (poller) {
        poller->cancel();
        co_await poller->result();
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}
