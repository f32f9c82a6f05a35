// The simulated phone every benchmark runs against, reached through a bundle holding the
// system's adb, and the runner the product uses on it.
#pragma once

#include "DeviceSimulatorFixture.h"
#include "FakeBundle.h"
#include "adb/ADBCommandRunner.h"
#include "device/model/AndroidDevice.h"

class BenchPhone {
public:
    BenchPhone();

    AndroidDevice device() const;

    DeviceSimulatorFixture phone;
    FakeBundle bundle;
    ADBCommandRunner runner;
};
