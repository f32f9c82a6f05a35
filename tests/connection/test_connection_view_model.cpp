// The connection screen's state over a scripted phone and a manual clock: the scan monitor,
// its failure and recovery, the Wi-Fi add, the device choice and the reset after disconnect.
#include "DiagnosticLogWatch.h"
#include "EventLoop.h"
#include "RecordingStatistics.h"
#include "ScriptedDeviceRepository.h"
#include "async/ManualClock.h"
#include "connection/ConnectionViewModel.h"
#include "interface/AppLanguageManager.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const AndroidDevice usbPhone{"R58M123", "Pixel 7", AndroidDevice::State::connected,
                             ConnectionMethod::usb};
const AndroidDevice lockedPhone{"R58M999", "Galaxy", AndroidDevice::State::unauthorized,
                                ConnectionMethod::usb};
const AndroidDevice offlineTablet{"192.168.1.7:5555", "192.168.1.7", AndroidDevice::State::offline,
                                  ConnectionMethod::wifi};

// advance moves the manual clock and then settles, so timers due at the new time fire and their
// work finishes before the checks. scans counts the "devices" calls in the repository's call log.
class ConnectionViewModelTest : public testing::Test {
protected:
    void advance(std::chrono::milliseconds duration) {
        clock.advance(duration);
        settle();
    }
    qsizetype scans() const { return repository.calls.count(QStringLiteral("devices")); }

    ScriptedDeviceRepository repository;
    RecordingStatistics statistics;
    ManualClock clock;
    DiagnosticLogWatch log;
    ConnectionViewModel viewModel{repository, statistics, clock};
};

} // namespace

TEST_F(ConnectionViewModelTest, monitorScansAtOnceThenTwoSecondsAfterEachScan) {
    repository.attached = {usbPhone, lockedPhone};
    // The second startMonitoring call must not start a second monitor, so only one scan happens at
    // once.
    viewModel.startMonitoring();
    viewModel.startMonitoring();
    settle();
    EXPECT_EQ(scans(), 1);
    EXPECT_EQ(viewModel.discoveredDevices(), repository.attached);

    // After the first scan, 1999 ms gives no new scan and the 2000th ms gives scan 2, so the pause
    // is exactly two seconds.
    advance(1999ms);
    EXPECT_EQ(scans(), 1);
    advance(1ms);
    EXPECT_EQ(scans(), 2);

    // The next pause starts when a slow scan has ended, not when it started.
    repository.gates.close(QStringLiteral("devices"));
    // Scan 3 starts at +2 s and hangs on the gate. Five more seconds bring no scan 4, because the
    // next pause has not begun yet.
    advance(2s);
    EXPECT_TRUE(viewModel.isScanning());
    advance(5s);
    EXPECT_EQ(scans(), 3);
    repository.gates.open(QStringLiteral("devices"));
    settle();
    EXPECT_FALSE(viewModel.isScanning());
    // The pause counts from the scan's end: scan 4 comes exactly 2000 ms after the gate opens.
    advance(1999ms);
    EXPECT_EQ(scans(), 3);
    advance(1ms);
    EXPECT_EQ(scans(), 4);
}

TEST_F(ConnectionViewModelTest, aRunOfFailedScansIsLoggedOnceAndItsRecoveryOnce) {
    repository.attached = {usbPhone};
    viewModel.startMonitoring();
    settle();
    const auto scanError =
        DeviceRepositoryError::commandFailedWithOutput(QStringLiteral("daemon not running"));
    repository.fail(QStringLiteral("devices"), scanError);
    // Each failing scan sets the message to adb's output and keeps the last good list, so the rows
    // do not flicker to empty.
    for (int failure = 0; failure < 3; ++failure) {
        advance(2s);
        EXPECT_EQ(viewModel.errorMessage(), QStringLiteral("daemon not running"));
        EXPECT_EQ(viewModel.discoveredDevices(), QList<AndroidDevice>{usbPhone})
            << "a failed scan keeps the last list";
    }
    repository.clearFailure(QStringLiteral("devices"));
    repository.attached = {usbPhone, offlineTablet};
    // The first scan after clearing the failure succeeds with two devices and clears the scan's
    // error. Pairing errors are not cleared by scans, as PairingTest shows.
    advance(2s);
    advance(2s);

    EXPECT_EQ(viewModel.errorMessage(), std::nullopt);
    // Three failures produce one scan_failed event, tagged with the error's category, and one
    // scan_recovered event carrying the new device count of 2.
    EXPECT_EQ(log.events(QStringLiteral("connection.scan")),
              (QStringList{QStringLiteral("connection.scan_failed error_code=%1 "
                                          "error_type=DeviceRepositoryError operation=device_scan")
                               .arg(errorCategory(scanError)),
                           "connection.scan_recovered device_count=2"}));
}

TEST_F(ConnectionViewModelTest, choosingTheUSBTabScansAndBothTabsClearTheError) {
    repository.fail(QStringLiteral("devices"), DeviceRepositoryError::noDevice());
    viewModel.refresh();
    settle();
    ASSERT_TRUE(viewModel.errorMessage().has_value());
    repository.clearFailure(QStringLiteral("devices"));

    // Choosing the Wi-Fi tab clears the error without scanning, so the count stays at the one
    // failed refresh.
    viewModel.selectMethod(QStringLiteral("wifi"));
    settle();
    EXPECT_EQ(viewModel.selectedMethod(), ConnectionMethod::wifi);
    EXPECT_EQ(viewModel.errorMessage(), std::nullopt);
    EXPECT_EQ(scans(), 1);

    repository.fail(QStringLiteral("devices"), DeviceRepositoryError::noDevice());
    viewModel.refresh();
    settle();
    repository.clearFailure(QStringLiteral("devices"));
    viewModel.selectMethod(QStringLiteral("usb"));
    // Choosing the USB tab clears the error at once, before any settle, and also starts a scan.
    // That gives 3 scans: two refreshes plus this one.
    EXPECT_EQ(viewModel.errorMessage(), std::nullopt);
    settle();
    EXPECT_EQ(scans(), 3);
}

TEST_F(ConnectionViewModelTest, wifiAddTrimsTheAddressAndIgnoresEmptyFields) {
    struct Case {
        const char* address;
        const char* port;
        const char* expectedCall; // empty: nothing happens
    };
    // An empty expectedCall means no repository call at all. Spaces, tabs, CR and LF around the
    // address are trimmed, an address that is only whitespace counts as empty, and an empty port
    // blocks the add.
    const Case cases[] = {
        {"  192.168.1.20\n", "5555", "connect 192.168.1.20:5555"},
        {"\t10.0.0.2 \r\n", "37011", "connect 10.0.0.2:37011"},
        {"   \n", "5555", ""},
        {"", "5555", ""},
        {"192.168.1.20", "", ""},
        // The port is passed as typed; what adb accepts is the repository's business.
        {"192.168.1.20", " 5555", "connect 192.168.1.20: 5555"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.address);
        repository.calls.clear();
        viewModel.setIPAddress(QString::fromUtf8(entry.address));
        viewModel.setPort(QString::fromUtf8(entry.port));
        viewModel.addWiFiDevice();
        settle();
        // Testing the first character makes an empty expectedCall yield an empty expected list.
        const QStringList expected =
            *entry.expectedCall ? QStringList{entry.expectedCall} : QStringList();
        // The calls are cleared for each case, so every comparison sees only that case's add.
        EXPECT_EQ(repository.calls, expected);
        EXPECT_EQ(viewModel.ipAddress(), QString::fromUtf8(entry.address))
            << "fields keep their text";
    }
}

TEST_F(ConnectionViewModelTest, wifiDeviceReplacesItsEntryInPlaceOrIsAppended) {
    repository.attached = {usbPhone, offlineTablet, lockedPhone};
    viewModel.refresh();
    settle();

    // The tablet's id is already listed as offline, so a successful add replaces it at index 1
    // with a connected entry and keeps the neighbours in place.
    viewModel.setIPAddress(QStringLiteral("192.168.1.7"));
    viewModel.setPort(QStringLiteral("5555"));
    viewModel.addWiFiDevice();
    settle();
    const AndroidDevice tablet{"192.168.1.7:5555", "192.168.1.7", AndroidDevice::State::connected,
                               ConnectionMethod::wifi};
    EXPECT_EQ(viewModel.discoveredDevices(), (QList<AndroidDevice>{usbPhone, tablet, lockedPhone}));

    // The port stays 5555 from before, so the new id is the new address with :5555. It is not in
    // the list, so it is appended as the fourth entry.
    viewModel.setIPAddress(QStringLiteral("192.168.1.8"));
    viewModel.addWiFiDevice();
    settle();
    ASSERT_EQ(viewModel.discoveredDevices().size(), 4);
    EXPECT_EQ(viewModel.discoveredDevices().last().id, "192.168.1.8:5555");
    EXPECT_EQ(viewModel.connectedDevice(), std::nullopt) << "the new device is not chosen";
    // Each successful add records one statistic and one started/completed log pair, with the
    // address as the model.
    EXPECT_EQ(statistics.events, (QStringList{"wifi_device_added", "wifi_device_added"}));
    EXPECT_EQ(
        log.events(QStringLiteral("connection.wifi")),
        (QStringList{"connection.wifi_started", "connection.wifi_completed model=192.168.1.7",
                     "connection.wifi_started", "connection.wifi_completed model=192.168.1.8"}));
}

TEST_F(ConnectionViewModelTest, failedWifiAddShowsTheErrorAndKeepsTheList) {
    repository.attached = {usbPhone};
    viewModel.refresh();
    settle();
    viewModel.setIPAddress(QStringLiteral("192.168.1.9"));
    viewModel.setPort(QStringLiteral("5555"));
    const auto refused =
        DeviceRepositoryError::connectionFailedWithOutput(QStringLiteral("Connection refused"));
    repository.fail(QStringLiteral("connect 192.168.1.9:5555"), refused);
    // The connect call is both scripted to fail and held by the gate, so the in-flight state and
    // the later failure can be checked in turn.
    repository.gates.close(QStringLiteral("connect 192.168.1.9:5555"));

    viewModel.addWiFiDevice();
    settle();
    EXPECT_TRUE(viewModel.isConnecting());
    // A second add while connecting is ignored; the count below proves only one connect reached
    // the repository.
    viewModel.addWiFiDevice();
    settle();
    EXPECT_EQ(repository.calls.count(QStringLiteral("connect 192.168.1.9:5555")), 1)
        << "one connect at a time";
    repository.gates.open(QStringLiteral("connect 192.168.1.9:5555"));
    settle();

    // A failed add clears isConnecting, shows adb's output, keeps the list unchanged, records no
    // statistic, and logs wifi_failed with the error's category.
    EXPECT_FALSE(viewModel.isConnecting());
    EXPECT_EQ(viewModel.errorMessage(), QStringLiteral("Connection refused"));
    EXPECT_EQ(viewModel.discoveredDevices(), QList<AndroidDevice>{usbPhone});
    EXPECT_TRUE(statistics.events.isEmpty());
    EXPECT_EQ(log.events(QStringLiteral("connection.wifi")),
              (QStringList{"connection.wifi_started",
                           QStringLiteral("connection.wifi_failed error_code=%1 "
                                          "error_type=DeviceRepositoryError operation=wifi_connect")
                               .arg(errorCategory(refused))}));
}

TEST_F(ConnectionViewModelTest, onlyAConnectedDeviceCanBeChosenAndChoosingStopsScanning) {
    repository.attached = {lockedPhone, offlineTablet, usbPhone};
    viewModel.startMonitoring();
    settle();

    // Index 0 is unauthorized and index 1 is offline, so neither can be chosen, and neither logs
    // anything.
    viewModel.selectDeviceAt(0);
    viewModel.selectDeviceAt(1);
    EXPECT_EQ(viewModel.connectedDevice(), std::nullopt);
    EXPECT_TRUE(log.events().isEmpty());

    // Choosing the connected phone stops monitoring and logs its method and model.
    viewModel.selectDeviceAt(2);
    EXPECT_EQ(viewModel.connectedDevice(), usbPhone);
    EXPECT_FALSE(viewModel.isMonitoring());
    EXPECT_EQ(log.events(), QStringList{"connection.device_selected method=usb model=Pixel 7"});

    // Neither a refresh nor ten seconds of clock time scans while a device is chosen, so the count
    // stays at the single initial scan.
    viewModel.refresh();
    advance(10s);
    EXPECT_EQ(scans(), 1) << "no scan while a device is chosen";
}

TEST_F(ConnectionViewModelTest, resetAfterDisconnectEmptiesTheListAndScansAgain) {
    repository.attached = {usbPhone};
    viewModel.startMonitoring();
    settle();
    // The scan at +2 s fails and logs the failure once. Choosing the device stops monitoring, but
    // the list still holds the phone.
    repository.fail(QStringLiteral("devices"), DeviceRepositoryError::noDevice());
    advance(2s);
    viewModel.selectDevice(usbPhone);
    ASSERT_EQ(viewModel.discoveredDevices().size(), 1);

    // The gate holds the restarted scan open, so the state right after the reset is checked before
    // any scan result arrives.
    repository.gates.close(QStringLiteral("devices"));
    // The reset clears the choice, the list and the error, and restarts monitoring synchronously.
    // The list is empty even though the last good scan found the phone.
    viewModel.resetAfterDisconnect();
    EXPECT_EQ(viewModel.connectedDevice(), std::nullopt);
    EXPECT_TRUE(viewModel.discoveredDevices().isEmpty());
    EXPECT_EQ(viewModel.errorMessage(), std::nullopt);
    EXPECT_TRUE(viewModel.isMonitoring());
    settle();
    // Scan 3 is the monitor's immediate scan after the reset, following the initial scan and the
    // failed one.
    EXPECT_EQ(scans(), 3) << "the monitor scans at once";
    repository.gates.open(QStringLiteral("devices"));
    settle();

    // Still failing: the failure was logged before the reset and is not logged again.
    EXPECT_EQ(log.events(QStringLiteral("connection.scan_failed")).size(), 1);
}

namespace {

class PairingTest : public ConnectionViewModelTest {
protected:
    // The four form fields are set through the view model's setters, in the same order the screen
    // shows them.
    void fillForm(const QString& address, const QString& port, const QString& pairingPort,
                  const QString& code) {
        viewModel.setIPAddress(address);
        viewModel.setPort(port);
        viewModel.setPairingPort(pairingPort);
        viewModel.setPairingCode(code);
    }

    // The expected pair call uses the trimmed address, the pairing port and the code, separated by
    // spaces.
    const QString pairCall = QStringLiteral("pair 192.168.1.25:37099 012345");
};

} // namespace

TEST_F(PairingTest, pairsWithTheTrimmedFormThenAddsTheDeviceAtItsConnectionPort) {
    // Every field is padded with whitespace, so this test checks that the pair call and the later
    // connect use the trimmed values.
    fillForm(" 192.168.1.25\n", "41567 ", "\t37099", "012345\n");
    repository.gates.close(pairCall);
    viewModel.pairAndAddDevice();
    settle();
    EXPECT_TRUE(viewModel.isPairing());
    // One Wi-Fi action at a time: neither a second pairing nor a plain add starts meanwhile.
    viewModel.pairAndAddDevice();
    viewModel.addWiFiDevice();
    settle();
    // Only the pair call reached the repository, so the second pairing and the plain add were both
    // refused.
    EXPECT_EQ(repository.calls, QStringList{pairCall});

    repository.gates.open(pairCall);
    settle();
    EXPECT_FALSE(viewModel.isPairing());
    // After pairing, the connect uses the connection port, 41567, not the pairing port. The new
    // entry's id is address:41567, and its name is the bare address.
    EXPECT_EQ(repository.calls, (QStringList{pairCall, "connect 192.168.1.25:41567"}));
    EXPECT_EQ(viewModel.discoveredDevices(),
              (QList<AndroidDevice>{{"192.168.1.25:41567", "192.168.1.25",
                                     AndroidDevice::State::connected, ConnectionMethod::wifi}}));
    EXPECT_EQ(viewModel.pairingCode(), QString()) << "a code is good for one pairing";
    // The pairing port keeps its typed text, leading tab included, while the code is emptied after
    // success.
    EXPECT_EQ(viewModel.pairingPort(), "\t37099");
    EXPECT_EQ(statistics.events, QStringList{"wifi_device_added"});
    EXPECT_EQ(
        log.events(QStringLiteral("connection.")),
        (QStringList{"connection.pairing_started", "connection.pairing_completed",
                     "connection.wifi_started", "connection.wifi_completed model=192.168.1.25"}));
}

TEST_F(PairingTest, doesNothingUntilEveryFieldHasText) {
    // Each form leaves exactly one field empty or whitespace-only, and none of them may reach the
    // repository or the log.
    const QStringList forms[] = {
        {"  ", "41567", "37099", "012345"},
        {"192.168.1.25", "", "37099", "012345"},
        {"192.168.1.25", "41567", " ", "012345"},
        {"192.168.1.25", "41567", "37099", "\n"},
    };
    for (const QStringList& form : forms) {
        fillForm(form[0], form[1], form[2], form[3]);
        viewModel.pairAndAddDevice();
        settle();
    }
    EXPECT_TRUE(repository.calls.isEmpty());
    EXPECT_TRUE(log.events().isEmpty());
}

TEST_F(PairingTest, aRefusedPairingShowsTheReasonAndLogsNeitherAddressNorCode) {
    repository.attached = {usbPhone};
    viewModel.refresh();
    settle();
    fillForm("192.168.1.25", "41567", "37099", "012345");
    // The language is pinned because the manager is shared across tests and the message's wording
    // is checked below.
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    const auto refused = DeviceRepositoryError::connectionFailed(
        DeviceRepositoryError::Reason::pairingRefused,
        "error: protocol fault (couldn't read status message): Success\n");
    repository.fail(pairCall, refused);

    viewModel.pairAndAddDevice();
    settle();
    EXPECT_FALSE(viewModel.isPairing());
    EXPECT_EQ(viewModel.errorMessage(), refused.description());
    // The shown message is the error's localized description, not adb's raw protocol text.
    EXPECT_FALSE(viewModel.errorMessage()->contains("protocol fault"));
    EXPECT_EQ(repository.calls.filter("connect"), QStringList()) << "no connect without pairing";
    EXPECT_EQ(viewModel.pairingCode(), "012345") << "the user may correct one digit";
    // Monitoring starts after the failure, and two successful scans must leave the pairing
    // explanation in place; only dismissErrorMessage removes it.
    viewModel.startMonitoring();
    advance(2s);
    advance(2s);
    EXPECT_EQ(viewModel.errorMessage(), refused.description())
        << "successful scans leave the explanation to be read";
    viewModel.dismissErrorMessage();
    EXPECT_EQ(viewModel.errorMessage(), std::nullopt);
    EXPECT_EQ(viewModel.discoveredDevices(), QList<AndroidDevice>{usbPhone});
    EXPECT_EQ(log.events(QStringLiteral("connection.pairing")),
              (QStringList{"connection.pairing_started",
                           "connection.pairing_failed error_code=pairing_refused "
                           "error_type=DeviceRepositoryError operation=wifi_pair"}));
    // No log event may contain any part of the address or the code, whichever category it belongs
    // to.
    for (const QString& event : log.events()) {
        EXPECT_FALSE(event.contains("192.168") || event.contains("012345")) << event.toStdString();
    }
}

TEST_F(ConnectionViewModelTest, switchingAUSBPhoneAddsItsWiFiEntry) {
    repository.attached = {usbPhone, lockedPhone, offlineTablet};
    viewModel.refresh();
    settle();
    const QString switchCall = QStringLiteral("switchToWiFi R58M123 5555");
    repository.gates.close(switchCall);

    // Only a USB phone ready for use can be switched.
    viewModel.switchDeviceToWiFiAt(1);
    // Index 1 is an unauthorized USB phone, index 2 a Wi-Fi tablet, and index 7 is out of range.
    // All three are ignored before index 0 starts the switch.
    viewModel.switchDeviceToWiFiAt(2);
    viewModel.switchDeviceToWiFiAt(7);
    viewModel.switchDeviceToWiFiAt(0);
    settle();
    EXPECT_EQ(viewModel.switchingDeviceID(), "R58M123");
    // A repeat switch while one is in flight is dropped: only one switchToWiFi call reaches the
    // repository.
    viewModel.switchDeviceToWiFiAt(0);
    settle();
    EXPECT_EQ(repository.calls.filter("switchToWiFi"), QStringList{switchCall});

    repository.gates.open(switchCall);
    settle();
    EXPECT_EQ(viewModel.switchingDeviceID(), QString());
    // The Wi-Fi entry takes the address the scripted repository reports for the phone, with port
    // 5555, and keeps the phone's name. It is appended after the existing rows and is not chosen.
    const AndroidDevice switched{"192.168.1.25:5555", "Pixel 7", AndroidDevice::State::connected,
                                 ConnectionMethod::wifi};
    EXPECT_EQ(viewModel.discoveredDevices(),
              (QList<AndroidDevice>{usbPhone, lockedPhone, offlineTablet, switched}));
    EXPECT_EQ(viewModel.connectedDevice(), std::nullopt) << "the user picks the Wi-Fi entry";
    EXPECT_EQ(statistics.events, QStringList{"wifi_device_added"});
    EXPECT_EQ(log.events(QStringLiteral("connection.wifi_switch")),
              (QStringList{"connection.wifi_switch_started", "connection.wifi_switch_completed"}));
}

TEST_F(ConnectionViewModelTest, aPhoneWithoutWiFiKeepsItsUSBEntryAndSaysWhy) {
    repository.attached = {usbPhone};
    viewModel.refresh();
    settle();
    // The error is checked in Russian, so the message follows the current language at the time of
    // the failure.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    const auto noWiFi =
        DeviceRepositoryError::connectionFailed(DeviceRepositoryError::Reason::noWiFiAddress, {});
    repository.fail(QStringLiteral("switchToWiFi R58M123 5555"), noWiFi);

    viewModel.switchDeviceToWiFi(usbPhone);
    settle();
    // This is the localized text for the noWiFiAddress reason. The adb output is empty, so nothing
    // else could supply the message.
    EXPECT_EQ(viewModel.errorMessage(), QStringLiteral("Телефон не подключён к Wi\u2011Fi. "
                                                       "Подключите его к той же сети, что и "
                                                       "компьютер, и повторите попытку."));
    EXPECT_EQ(viewModel.discoveredDevices(), QList<AndroidDevice>{usbPhone});
    EXPECT_EQ(viewModel.switchingDeviceID(), QString());
    EXPECT_TRUE(statistics.events.isEmpty());
    EXPECT_EQ(log.events(QStringLiteral("connection.wifi_switch_failed")),
              QStringList{"connection.wifi_switch_failed error_code=no_wifi_address "
                          "error_type=DeviceRepositoryError operation=wifi_switch"});
    // Every check above is an EXPECT, so this restore always runs and later tests start in
    // English.
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
}
