// The refusal of phones older than Android 7. Without adb's shell protocol (`shell_v2`) adb
// reports status 0 for every command and mixes the phone's error text into the output, so no
// answer could be trusted: such a phone is refused before anything runs on it.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "async/Task.h"
#include "device/model/AndroidDevice.h"

#include <QSet>
#include <QString>

class ShellProtocolRequirement {
public:
    explicit ShellProtocolRequirement(ADBCommandRunning& runner) : runner_(runner) {}

    // Asks `adb features` once per device; throws DeviceRepositoryError's unsupportedAndroid
    // when the device lacks the shell protocol.
    Task<void> ensureMet(AndroidDevice device);

private:
    ADBCommandRunning& runner_;
    QSet<QString> metByDevices_;
};
