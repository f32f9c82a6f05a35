/*
 * Runs each shell command, push and pull as one adb run through the shared runner, with arguments
 * built from this device's id. runChecked and runWhole build on run, adding a status check and a
 * whole-answer check.
 */
#include "device/transfer/DeviceShell.h"

#include "device/commands/ADBArguments.h"
#include "device/commands/CommandStatus.h"
#include "device/commands/DeviceCommands.h"

Task<ADBCommandResult> DeviceShell::run(QString command, ADBRunLimits limits) const {
    // The empty output handler means no output is streamed; the limits go to the runner.
    co_return co_await runner_->run(ADBArguments::shell(device_.id, command), {}, limits);
}

Task<ADBCommandResult> DeviceShell::runChecked(QString command, ADBRunLimits limits) const {
    ADBCommandResult result = co_await run(std::move(command), limits);
    checkStatus(result);
    co_return result;
}

Task<QByteArray> DeviceShell::runWhole(QString command, ADBRunLimits limits) const {
    // The marker is appended before running so that wholeAnswer can tell a cut answer from a whole
    // one and strip the marker.
    co_return wholeAnswer(co_await run(DeviceCommands::withEndMarker(command), limits));
}

Task<ADBCommandResult> DeviceShell::push(QStringList localPaths, QString devicePath,
                                         OutputHandler onOutput) const {
    co_return co_await runner_->run(ADBArguments::push(device_.id, localPaths, devicePath),
                                    std::move(onOutput));
}

Task<ADBCommandResult> DeviceShell::pull(QStringList devicePaths, QString localPath,
                                         OutputHandler onOutput) const {
    co_return co_await runner_->run(ADBArguments::pull(device_.id, devicePaths, localPath),
                                    std::move(onOutput));
}
