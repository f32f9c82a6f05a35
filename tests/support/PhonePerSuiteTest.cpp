/*
 * Publishes the phone only once start() returns, so a failed start leaves `phone` unchanged and
 * stores the message.
 */
#include "PhonePerSuiteTest.h"

#include <stdexcept>

void PhonePerSuiteTest::startPhone(DeviceSimulatorFixture::Options options) {
    auto started = std::make_unique<DeviceSimulatorFixture>(std::move(options));
    try {
        started->start();
        phone = std::move(started);
        startError.clear();
    } catch (const std::exception& error) {
        startError = error.what();
    }
}
