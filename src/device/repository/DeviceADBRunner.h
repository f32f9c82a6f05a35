// The adb runner as the device layer uses it: adb's own launch failures become the device
// error the views know (the bundled adb is unavailable). Every run of the repository and of
// its transfers goes through it.
#pragma once

#include "adb/ADBCommandRunning.h"

class DeviceADBRunner : public ADBCommandRunning {
public:
    explicit DeviceADBRunner(ADBCommandRunning& runner) : runner_(runner) {}

    // The inner runner's run, failing with DeviceRepositoryError::adbNotFound where it fails
    // with ADBLaunchError, with connectionFailed where the adb server cannot be used, and with
    // commandFailed where the run went past its limits.
    Task<ADBCommandResult> run(QStringList arguments,
                               std::function<void(const QString&)> onOutput = {},
                               ADBRunLimits limits = {}) override;

private:
    ADBCommandRunning& runner_;
};
