// The connection monitor's transitions, the device card's logging and the user's disconnect,
// on a manual clock.
#include "BrowserTest.h"

using namespace std::chrono_literals;

namespace {

// Every test here starts with the phone attached and its first listing settled.
class BrowserDevice : public BrowserTest {
protected:
    void SetUp() override { attach(); }
    // Only connection checks are counted, which the repository records as the call "devices".
    qsizetype checks() const { return repository.calls.count("devices"); }
};

} // namespace

TEST_F(BrowserDevice, monitorFollowsTheDeviceAwayAndBackLoggingEachChangeOnce) {
    // 2999 ms produce no check and one more millisecond produces the first, so the monitor ticks
    // every 3 seconds.
    advance(2999ms);
    EXPECT_EQ(checks(), 0);
    advance(1ms);
    EXPECT_EQ(checks(), 1);
    EXPECT_TRUE(viewModel.isConnected());

    // An offline entry with the same id counts as disconnected.
    repository.attached = {
        {usbPhone.id, usbPhone.name, AndroidDevice::State::offline, ConnectionMethod::usb}};
    advance(3s);
    EXPECT_FALSE(viewModel.isConnected());
    // A phone missing from the list is disconnected too; that second disconnected tick logs
    // nothing new.
    repository.attached.clear();
    advance(3s);
    EXPECT_FALSE(viewModel.isConnected());
    EXPECT_EQ(viewModel.device(), usbPhone) << "the device stays attached";

    const qsizetype cardReads = repository.calls.count("fetchDeviceInfo R58M123");
    repository.attached = {usbPhone};
    // The tick that finds the phone again also reads the device info once more.
    advance(3s);
    EXPECT_TRUE(viewModel.isConnected());
    EXPECT_EQ(repository.calls.count("fetchDeviceInfo R58M123"), cardReads + 1)
        << "the card is refreshed on a connected tick";
    // Only two changes are logged, because going offline and then vanishing count as a single
    // disconnection.
    EXPECT_EQ(log.events("device.connection"),
              (QStringList{"device.connection_changed connected=false method=usb",
                           "device.connection_changed connected=true method=usb"}));
}

TEST_F(BrowserDevice, failingChecksAreLoggedOnceAndCountAsDisconnected) {
    const auto daemonGone =
        DeviceRepositoryError::commandFailedWithOutput("cannot connect to daemon");
    // All three failing ticks produce one logged failure, and that line carries the error category
    // rather than the output text.
    repository.fail("devices", daemonGone);
    advance(3s);
    advance(3s);
    advance(3s);
    EXPECT_FALSE(viewModel.isConnected());
    EXPECT_EQ(checks(), 3);

    repository.clearFailure("devices");
    advance(3s);
    EXPECT_TRUE(viewModel.isConnected());
    EXPECT_EQ(log.events("device.connection"),
              (QStringList{QString("device.connection_check_failed error_code=%1 "
                                   "error_type=DeviceRepositoryError operation=connection_monitor")
                               .arg(errorCategory(daemonGone)),
                           "device.connection_changed connected=true method=usb"}));
}

// The info log reacts to model, Android version, battery level and charging, while storage alone
// updates the card without logging.
TEST_F(BrowserDevice, deviceInfoIsLoggedOnlyWhenModelVersionOrBatteryChange) {
    struct Step {
        const char* reason;
        DeviceInfo info;
        bool logged;
    };
    const Step steps[] = {
        {"free storage alone", {"Pixel 7", "14", 80, false, 900, 4000}, false},
        {"battery level", {"Pixel 7", "14", 79, false, 900, 4000}, true},
        {"charging", {"Pixel 7", "14", 79, true, 900, 4000}, true},
        {"battery unknown",
         {"Pixel 7", "14", std::nullopt, true, std::nullopt, std::nullopt},
         true},
        {"total storage alone", {"Pixel 7", "14", std::nullopt, true, std::nullopt, 8000}, false},
        {"system update", {"Pixel 7", "15", std::nullopt, true, std::nullopt, 8000}, true},
    };
    ASSERT_EQ(log.events("device.info"),
              QStringList{"device.info android=14 battery_percent=80 charging=false "
                          "free_bytes=1000 model=Pixel 7 total_bytes=4000"});
    // The count starts at 1 for the info logged at attach, and each step adds 1 only when its
    // change is logged.
    qsizetype expected = 1;
    for (const Step& step : steps) {
        repository.info = step.info;
        advance(3s);
        expected += step.logged ? 1 : 0;
        EXPECT_EQ(log.events("device.info").size(), expected) << step.reason;
        EXPECT_EQ(viewModel.deviceInfo(), step.info) << "the card always follows";
    }
    // Index 3 is the battery-unknown step, after the attach entry and the battery-level and
    // charging entries, and missing values print as unknown.
    EXPECT_EQ(log.events("device.info")[3],
              "device.info android=14 battery_percent=unknown charging=true free_bytes=unknown "
              "model=Pixel 7 total_bytes=unknown");
}

TEST_F(BrowserDevice, aFailedCardReadKeepsTheCard) {
    // After the failed read the card keeps the old battery level of 80 rather than the 20 the
    // repository now holds, and nothing new is logged.
    repository.fail("fetchDeviceInfo R58M123", DeviceRepositoryError::noDevice());
    repository.info.batteryLevel = 20;
    advance(3s);
    EXPECT_EQ(viewModel.deviceInfo()->batteryLevel, 80);
    EXPECT_EQ(log.events("device.info").size(), 1);
}

TEST_F(BrowserDevice, disconnectStopsTheMonitorAndHandsBackToTheRoute) {
    int handedBack = 0;
    viewModel.onDisconnect = [&] { ++handedBack; };
    viewModel.disconnect();
    settle();

    EXPECT_EQ(handedBack, 1);
    EXPECT_FALSE(viewModel.isConnected());
    EXPECT_TRUE(repository.calls.contains("disconnect R58M123"));
    // A monitor that was still running would check three times in 10 seconds.
    advance(10s);
    EXPECT_EQ(checks(), 0);
    EXPECT_EQ(log.events("device.disconnect"),
              QStringList{"device.disconnect_requested method=usb"});
}

// Opening a second device from DCIM returns to /sdcard and replaces the monitor, so one tick later
// only a single check has been made.
TEST_F(BrowserDevice, reattachingRestartsTheMonitorAtTheTopOfInternalStorage) {
    viewModel.openLocation("/sdcard/DCIM");
    settle();
    const AndroidDevice tablet{"192.168.1.7:5555", "192.168.1.7", AndroidDevice::State::connected,
                               ConnectionMethod::wifi};
    repository.attached = {tablet};
    viewModel.openDevice(tablet);
    settle();
    EXPECT_EQ(viewModel.currentPath(), "/sdcard");
    advance(3s);
    EXPECT_EQ(checks(), 1) << "one monitor, not two";
    EXPECT_TRUE(viewModel.isConnected());
    EXPECT_EQ(statistics.events,
              (QStringList{"device_connected method=usb", "device_connected method=wifi"}));
    EXPECT_EQ(log.events("device.attached").last(),
              "device.attached method=wifi model=192.168.1.7 state=device");
}
