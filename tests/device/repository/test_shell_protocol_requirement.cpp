// The refusal of phones without adb's shell protocol (before Android 7), read from the
// answers of `adb features`.
#include "ScriptedRunner.h"
#include "async/BlockingWait.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/repository/ShellProtocolRequirement.h"

#include <gtest/gtest.h>

namespace {

// A second serial lets the tests show that answers are kept per phone.
const AndroidDevice phone{"SER1", "Pixel 7", AndroidDevice::State::connected,
                          ConnectionMethod::usb};
const AndroidDevice otherPhone{"SER2", "Galaxy S5", AndroidDevice::State::connected,
                               ConnectionMethod::usb};

// True when ensureMet throws; the error must be exactly commandFailed with unsupportedAndroid, and
// any other exception type propagates.
bool isRefused(ShellProtocolRequirement& requirement, const AndroidDevice& device) {
    try {
        blockingWait(requirement.ensureMet(device));
    } catch (const DeviceRepositoryError& error) {
        EXPECT_EQ(error, DeviceRepositoryError::commandFailed(
                             DeviceRepositoryError::Reason::unsupportedAndroid));
        return true;
    }
    return false;
}

} // namespace

// Only a whole `shell_v2` line counts, including with CRLF endings; `shell_v20`, plain `shell` and
// an empty answer are refused.
TEST(ShellProtocolRequirement, onlyTheWholeFeatureNameCounts) {
    const struct {
        const char* features;
        bool refused;
    } cases[] = {
        {"shell_v2\ncmd\nstat_v2\n", false},
        {"cmd\r\nshell_v2\r\n", false},
        {"cmd\nstat_v2\n", true},
        {"shell_v20\nshell\n", true},
        {"", true},
    };
    for (const auto& c : cases) {
        ScriptedRunner runner;
        runner.features = c.features;
        ShellProtocolRequirement requirement(runner);
        EXPECT_EQ(isRefused(requirement, phone), c.refused) << c.features;
        // The features query is answered from runner.features and does not appear in the recorded
        // calls.
        EXPECT_TRUE(runner.calls.isEmpty());
    }
}

// A refusal is not kept, so the phone is asked again; an acceptance is kept for that serial.
TEST(ShellProtocolRequirement, aPhoneIsAskedOnceAndARefusedOneAgain) {
    ScriptedRunner runner;
    ShellProtocolRequirement requirement(runner);
    runner.features = "cmd\n";
    EXPECT_TRUE(isRefused(requirement, phone));
    runner.features = "shell_v2\n";
    EXPECT_FALSE(isRefused(requirement, phone));
    // The answer is kept per phone: the first one is not asked again, another one is.
    runner.features = "cmd\n";
    // Still accepted although the answer now lacks shell_v2, because the earlier acceptance for
    // SER1 is reused.
    EXPECT_FALSE(isRefused(requirement, phone));
    EXPECT_TRUE(isRefused(requirement, otherPhone));
}
