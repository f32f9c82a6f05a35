// One simulated phone shared by the tests of a suite, started in the suite's
// SetUpTestSuite with startPhone(); each test starts with the phone connected.
#pragma once

#include "DeviceSimulatorFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class PhonePerSuiteTest : public testing::Test {
protected:
    // Leaves `phone` null and says why in `startError` when the phone cannot start.
    static void startPhone(DeviceSimulatorFixture::Options options = {});
    static void TearDownTestSuite() { phone.reset(); }
    void SetUp() override { ASSERT_TRUE(phone) << startError; }

    static inline std::unique_ptr<DeviceSimulatorFixture> phone;
    static inline std::string startError;
};
