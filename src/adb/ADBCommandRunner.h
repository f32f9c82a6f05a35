// Runs the bundled adb as a child process: captures both output channels, streams the output
// as text, ends the process when the calling task is cancelled or a limit of the run is
// passed, and logs runs that failed, complained or were slow.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "adb/ADBExecutableResolving.h"
#include "async/Clock.h"

#include <memory>

// Main-thread object; any number of runs may be in flight at once.
class ADBCommandRunner : public ADBCommandRunning {
public:
    using Result = ADBCommandResult;

    explicit ADBCommandRunner(std::shared_ptr<const ADBExecutableResolving> executableResolver,
                              Clock& clock = steadyClock());

    // Fails with ADBLaunchError when there is no executable or the system refuses to start
    // it, with CancelledError when the calling task is cancelled, and with ADBRunLimitError
    // past a limit (each after the process has ended).
    Task<Result> run(QStringList arguments, std::function<void(const QString&)> onOutput = {},
                     ADBRunLimits limits = {}) override;

private:
    std::shared_ptr<const ADBExecutableResolving> executableResolver_;
    Clock& clock_;
};
