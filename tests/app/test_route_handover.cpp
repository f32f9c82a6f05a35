// The route between the connection screen and the browser over a scripted phone: choosing a
// device opens the browser first, Disconnect comes back to an empty, rescanning list, and a
// device that goes away leaves the browser on screen.
#include "EventLoop.h"
#include "ScriptedDeviceRepository.h"
#include "app/AppViewModel.h"
#include "async/ManualClock.h"
#include "platform/FreshPreferences.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

// Always reports a valid adb, so `start()` reaches the Connection route that every test here
// begins from.
class ValidADB : public ADBIntegrityChecking {
public:
    ADBIntegrityResult verify() const override { return ADBIntegrityValid{}; }
};

// The one device the scripted repository reports as attached over USB.
const AndroidDevice phone{"R58M123", "Pixel 7", AndroidDevice::State::connected,
                          ConnectionMethod::usb};

class RouteHandover : public testing::Test {
protected:
    void SetUp() override {
        // Indexing `folders` with `/sdcard` creates an empty entry, so that folder exists on the
        // scripted phone.
        repository.attached = {phone};
        repository.folders["/sdcard"];
        viewModel.start();
        // Each test starts with the Connection route shown and the phone already listed.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return viewModel.route() == AppViewModel::Route::Connection; }));
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return !connection().discoveredDevices().isEmpty(); }));
    }

    ConnectionViewModel& connection() { return *viewModel.connectionViewModel(); }
    FileBrowserViewModel& browser() { return *viewModel.fileBrowserViewModel(); }

    FreshPreferences preferences;
    ScriptedDeviceRepository repository;
    ManualClock clock;
    // Declared after `repository` and `clock`, so both are constructed before the view model that
    // is given them.
    AppViewModel viewModel{repository, std::make_shared<ValidADB>(), clock};
};

} // namespace

TEST_F(RouteHandover, choosingADeviceOpensTheBrowserBeforeTheRouteChanges) {
    std::optional<AndroidDevice> browsedWhenRouted;
    // Runs at the moment the route changes. It records which device the browser holds then, and
    // checks that the browser has already asked about the Download folder.
    QObject::connect(&viewModel, &AppViewModel::routeChanged, [&] {
        browsedWhenRouted = browser().device();
        EXPECT_TRUE(repository.calls.contains("directoryExists /sdcard/Download"))
            << "the browser's loads are already running";
    });
    // The route is checked right after this call returns, with no waiting.
    connection().selectDevice(phone);

    EXPECT_EQ(viewModel.route(), AppViewModel::Route::Files);
    EXPECT_EQ(browsedWhenRouted, phone);
}

TEST_F(RouteHandover, disconnectReturnsToAnEmptyRescanningConnectionScreen) {
    connection().selectDevice(phone);
    settle();
    // The number of device scans so far. A new scan after Disconnect shows up as exactly one more.
    const qsizetype scans = repository.calls.count("devices");
    // Closing the `devices` gate holds the next scan open, so the test can see the list empty
    // while the rescan waits.
    repository.gates.close("devices");

    browser().disconnect();

    EXPECT_EQ(viewModel.route(), AppViewModel::Route::Connection);
    EXPECT_EQ(connection().connectedDevice(), std::nullopt);
    // The list is cleared at once instead of keeping the phone from before.
    EXPECT_TRUE(connection().discoveredDevices().isEmpty());
    settle();
    EXPECT_EQ(repository.calls.count("devices"), scans + 1) << "the list is scanned again";
    // Opening the gate lets the held scan finish, and the phone is listed again.
    repository.gates.open("devices");
    settle();
    EXPECT_EQ(connection().discoveredDevices(), QList<AndroidDevice>{phone});
}

TEST_F(RouteHandover, aDeviceThatGoesAwayLeavesTheBrowserOnScreen) {
    connection().selectDevice(phone);
    settle();
    repository.attached.clear();
    // Three seconds on the manual clock, after the phone was removed from the attached list, lets
    // work scheduled on the clock run and find no device.
    clock.advance(std::chrono::seconds(3));
    settle();
    EXPECT_FALSE(browser().isConnected());
    // The browser shows it is disconnected, but the route stays on Files.
    EXPECT_EQ(viewModel.route(), AppViewModel::Route::Files);
}
