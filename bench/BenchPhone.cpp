/*
 * Starts the simulated phone on the system's adb, copies that same adb binary into the fake
 * bundle, and builds the command runner on a resolver over that bundle.
 */
#include "BenchPhone.h"

#include "adb/ADBExecutableResolver.h"

#include <QFile>

#include <stdexcept>

namespace {

const QString systemAdb = QStringLiteral("/usr/lib/android-sdk/platform-tools/adb");

DeviceSimulatorFixture::Options withSystemAdb() {
    DeviceSimulatorFixture::Options options;
    options.adbPath = systemAdb;
    return options;
}

// The bundle must hold the adb before the runner's resolver is made.
const FakeBundle& holdingSystemAdb(FakeBundle& bundle) {
    QFile binary(systemAdb);
    if (!binary.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read adb");
    }
    bundle.writeExecutable(binary.readAll());
    return bundle;
}

} // namespace

// Fields initialize in header order, phone then bundle then runner, so the bundle exists by the
// time the runner's initializer writes adb into it.
BenchPhone::BenchPhone()
    : phone(withSystemAdb()),
      runner(std::make_shared<ADBExecutableResolver>(holdingSystemAdb(bundle).bundle())) {
    phone.start();
}

AndroidDevice BenchPhone::device() const {
    return {phone.serial(), QStringLiteral("Simulated Phone"), AndroidDevice::State::connected,
            ConnectionMethod::wifi};
}
