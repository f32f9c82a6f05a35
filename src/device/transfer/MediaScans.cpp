/*
 * Queues media-scan requests, one entry per device, and runs them in a single coroutine that works
 * on State shared through a shared_ptr. The destructor only marks that state closed and cancels
 * the run, which the coroutine checks after each batch.
 */
#include "device/transfer/MediaScans.h"

#include "async/CancelledError.h"
#include "device/commands/DeviceCommands.h"
#include "device/transfer/DeviceShell.h"

MediaScans::MediaScans(ADBCommandRunning& runner)
    : runner_(runner), state_(std::make_shared<State>()) {}

MediaScans::~MediaScans() {
    state_->closed = true;
    if (state_->run) {
        state_->run->cancel();
    }
}

void MediaScans::request(const AndroidDevice& device, const QString& path) {
    if (!path.startsWith(QLatin1String("/sdcard")) &&
        !path.startsWith(QLatin1String("/storage/"))) {
        return;
    }
    // A device already waiting gets the new path merged into its entry, without duplicates.
    for (Waiting& waiting : state_->waiting) {
        if (waiting.device.id == device.id) {
            if (!waiting.paths.contains(path)) {
                waiting.paths.append(path);
            }
            return;
        }
    }
    state_->waiting.append({device, {path}});
    if (!state_->running) {
        state_->running = true;
        // Queued through the event loop, so requests made before it runs join the same pass.
        QMetaObject::invokeMethod(
            &context_, [this] { start(); }, Qt::QueuedConnection);
    }
}

void MediaScans::start() {
    state_->run = spawn(drain(state_, &runner_));
}

// Takes the shared state and the runner instead of this, so checking closed stays possible after
// the object is gone.
Task<void> MediaScans::drain(std::shared_ptr<State> state, ADBCommandRunning* runner) {
    while (!state->closed && !state->waiting.isEmpty()) {
        const Waiting waiting = state->waiting.takeFirst();
        const DeviceShell shell(*runner, waiting.device);
        // The length of the command without paths lets batchesWithin split the paths into groups
        // that fit.
        const qsizetype fixedLength = DeviceCommands::mediaScan({}).size();
        for (const QStringList& group : DeviceCommands::batchesWithin(waiting.paths, fixedLength)) {
            try {
                co_await shell.run(DeviceCommands::mediaScan(group));
            } catch (...) {
                // The files are in place; the gallery merely learns about them later.
            }
            if (state->closed || isCurrentTaskCancelled()) {
                co_return;
            }
        }
    }
    // Cleared only when the queue empties; after closing or cancellation it stays true.
    state->running = false;
}
