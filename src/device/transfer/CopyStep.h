// The one way a copy lands, shared by every kind of transfer: adb copies into a temporary item
// while a poller reports its growth, the copy is checked and put in place. When anything fails,
// a cancellation included, the temporary item is discarded and the error stands.
#pragma once

#include "async/Spawn.h"

#include <functional>
#include <optional>

using StepWork = std::function<Task<void>()>;

// Runs `work` (copy, check, put in place); on failure runs `discard`, then ends the poller
// either way and rethrows the failure.
Task<void> runCopyStep(std::optional<TaskHandle<void>> poller, StepWork work, StepWork discard);
