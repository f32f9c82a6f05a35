// One device as the transfers see it: shell commands, push and pull, each one run of adb with
// the device chosen by "-s" and its serial.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "device/model/AndroidDevice.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>

// A question a live phone answers within seconds. A phone that stopped answering keeps the
// connection open, and adb would wait for ever.
inline constexpr std::chrono::seconds questionTimeLimit{30};
inline const ADBRunLimits questionLimits{.duration = questionTimeLimit};

class DeviceShell {
public:
    using OutputHandler = std::function<void(const QString&)>;

    DeviceShell(ADBCommandRunning& runner, AndroidDevice device)
        : runner_(&runner), device_(std::move(device)) {}

    const AndroidDevice& device() const { return device_; }

    Task<ADBCommandResult> run(QString command, ADBRunLimits limits = {}) const;
    // A shell command whose non-zero status fails the operation.
    Task<ADBCommandResult> runChecked(QString command, ADBRunLimits limits = {}) const;
    // A shell command whose answer counts only when whole: run with the end marker, it fails on
    // a non-zero status or a cut answer, and returns the answer without the marker.
    Task<QByteArray> runWhole(QString command, ADBRunLimits limits = {}) const;
    // Copies local files to the device; with several sources the destination is a folder.
    Task<ADBCommandResult> push(QStringList localPaths, QString devicePath,
                                OutputHandler onOutput = {}) const;
    // Copies device files to the computer; with several sources the destination is a folder.
    Task<ADBCommandResult> pull(QStringList devicePaths, QString localPath,
                                OutputHandler onOutput = {}) const;

private:
    ADBCommandRunning* runner_;
    AndroidDevice device_;
};
