// Pairing by code and switching a USB phone to Wi-Fi over a scripted runner: the command
// sequences, and adb's real answers (captured from adb 34.0.5) read into reasons and messages.
#include "ScriptedRunner.h"
#include "async/BlockingWait.h"
#include "async/ManualClock.h"
#include "async/Spawn.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/repository/ADBDeviceRepository.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Reason = DeviceRepositoryError::Reason;

namespace {

// The USB phone every switch test starts from; its serial is what the `-s` calls address, and its
// name is carried over to the Wi-Fi device.
const AndroidDevice usbPhone{"R58M123", "Pixel 7", AndroidDevice::State::connected,
                             ConnectionMethod::usb};
// The runner compares shell calls against this text; `|| true` makes the shell exit 0 even when
// wlan0 is missing, so an empty but successful answer stands for "no interface".
const QString wifiAddressCommand = "ip -f inet addr show wlan0 2>/dev/null || true";

// What Android's iproute2 prints for a phone on Wi-Fi, and for one with Wi-Fi off.
const QByteArray onWiFi =
    "30: wlan0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc mq state UP group default "
    "qlen 3000\n"
    "    inet 192.168.1.25/24 brd 192.168.1.255 scope global wlan0\n"
    "       valid_lft forever preferred_lft forever\n";
// No `inet` line here, so there is no IPv4 address to read, and the switch stops with
// noWiFiAddress.
const QByteArray wifiOff = "30: wlan0: <BROADCAST,MULTICAST> mtu 1500 qdisc mq state DOWN group "
                           "default qlen 3000\n";

// A task or the handle of a spawned one.
template <typename Waitable> std::optional<DeviceRepositoryError> deviceErrorOf(Waitable waitable) {
    // Returns the DeviceRepositoryError the wait throws, or nullopt when the work completes; the
    // result value is dropped, and other exception types pass through to the test.
    try {
        blockingWait(std::move(waitable));
    } catch (const DeviceRepositoryError& error) {
        return error;
    }
    return std::nullopt;
}

// Every test gets its own preferences, runner and clock, so recorded calls and sleepers never
// carry over between tests.
class ADBRepositoryWiFi : public ::testing::Test {
protected:
    // The language manager is shared by the whole process, so English is set again before each
    // test in case an earlier one switched to Russian.
    void SetUp() override { AppLanguageManager::shared().setCurrent(AppLanguage::english); }

    FreshPreferences preferences;
    ScriptedRunner runner;
    ManualClock clock;
    // Declared after runner and clock, so both are already constructed when the repository is
    // given them.
    ADBDeviceRepository repository{runner, clock, QString()};
};

} // namespace

TEST_F(ADBRepositoryWiFi, pairingPassesTheCodeAsAnArgumentAndBelievesOnlyTheSuccessLine) {
    // `reason` only labels the trace; a `failure` of nullopt means the pairing must complete
    // without an error.
    struct Case {
        const char* reason;
        ADBCommandResult result;
        std::optional<Reason> failure;
    };
    const Case cases[] = {
        {"paired", succeeded("Successfully paired to 192.168.1.25:37099 [guid=adb-R58M123-x]\n"),
         std::nullopt},
        // adb 34 reads its server's "FAIL" as a length: every refusal ends like this, whether
        // the code was wrong, its window closed, or nothing listened at the port.
        {"refused by adb 34",
         failed(1, "error: protocol fault (couldn't read status message): Success\n"),
         Reason::pairingRefused},
        // A refusal of 246 bytes or more is read whole as an answer, with status 0.
        {"long refusal read as an answer",
         succeeded("0124Failed to parse address for pairing: bad port number '70000' in "
                   "'aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"),
         Reason::invalidAddress},
        // The server's own words, as adb versions that pass them on print them.
        {"wrong code", failed(1, "error: Failed: Wrong password or connection was dropped.\n"),
         Reason::pairingCodeRejected},
        {"nothing at the port", failed(1, "error: Failed: Unable to start pairing client.\n"),
         Reason::pairingUnreachable},
        {"an older adb server that cannot pair", failed(1, "error: unknown host service\n"),
         Reason::adbServerOutdated},
        {"silent success is no success", succeeded(""), Reason::pairingRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        runner.calls.clear();
        // Captures the case by reference; each answer is used only within this iteration's call.
        runner.answer = [&](const QStringList&) { return c.result; };
        const auto error = deviceErrorOf(repository.pair("192.168.1.25", "37099", "012345"));
        // Exactly one adb call per case: host and port joined as `host:port`, and the code as a
        // separate argument.
        EXPECT_EQ(runner.calls, (QList<QStringList>{{"pair", "192.168.1.25:37099", "012345"}}));
        // ASSERT rather than EXPECT, so `*c.failure` below is never read from an empty optional.
        ASSERT_EQ(error.has_value(), c.failure.has_value());
        if (error) {
            // Every pairing failure has the case connectionFailed; only the reason tells the
            // failures apart.
            EXPECT_EQ(error->errorCase(), DeviceRepositoryError::Case::connectionFailed);
            EXPECT_EQ(error->reason(), *c.failure);
        }
    }
}

// Bad hosts include one with a port inside, one with a space and an empty one; bad ports are 0,
// 65536 and one with the letter `o`; bad codes have five or seven digits, a space, or full-width
// digits.
TEST_F(ADBRepositoryWiFi, pairingRefusesMalformedInputWithoutRunningADB) {
    struct Case {
        const char* host;
        const char* port;
        const char* code;
        Reason reason;
    };
    const Case cases[] = {
        {"192.168.1.25:37099", "37099", "012345", Reason::invalidAddress},
        {"192.168.1 .25", "37099", "012345", Reason::invalidAddress},
        {"", "37099", "012345", Reason::invalidAddress},
        {"192.168.1.25", "0", "012345", Reason::invalidAddress},
        {"192.168.1.25", "65536", "012345", Reason::invalidAddress},
        {"192.168.1.25", "37o99", "012345", Reason::invalidAddress},
        {"192.168.1.25", "37099", "12345", Reason::invalidPairingCode},
        {"192.168.1.25", "37099", "1234567", Reason::invalidPairingCode},
        {"192.168.1.25", "37099", "12 456", Reason::invalidPairingCode},
        {"192.168.1.25", "37099", "１２３４５６", Reason::invalidPairingCode},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " " + c.port + " " + c.code);
        const auto error = deviceErrorOf(
            repository.pair(QString::fromUtf8(c.host), c.port, QString::fromUtf8(c.code)));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->reason(), c.reason);
    }
    // Checked once, after all ten cases: none of them reached the runner.
    EXPECT_TRUE(runner.calls.isEmpty());
}

// adb's words for a failed pairing ("protocol fault … Success") tell the user nothing; the
// description says what to check, in the language of the moment it is read.
TEST_F(ADBRepositoryWiFi, pairingFailuresAreDescribedInTheAppsWordsInBothLanguages) {
    // Only the first pair reaches this answer; the five-digit code is refused before adb runs.
    runner.answer = [](const QStringList&) {
        return failed(1, "error: protocol fault (couldn't read status message): Success\n");
    };
    const auto refused = deviceErrorOf(repository.pair("192.168.1.25", "37099", "012345"));
    const auto badCode = deviceErrorOf(repository.pair("192.168.1.25", "37099", "01234"));
    ASSERT_TRUE(refused && badCode);
    // Each description is read again after switching language, which shows the text follows the
    // current language at reading time.
    for (const DeviceRepositoryError& error : {*refused, *badCode}) {
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        const QString english = error.description();
        AppLanguageManager::shared().setCurrent(AppLanguage::russian);
        const QString russian = error.description();
        EXPECT_FALSE(english.contains("protocol fault")) << english.toStdString();
        EXPECT_FALSE(english.isEmpty());
        EXPECT_NE(english, russian);
    }
    // English is restored so the exact-text checks below and the tests that follow see English.
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    EXPECT_TRUE(refused->description().contains("pairing port"));
    EXPECT_EQ(badCode->description(), "The pairing code has six digits.");
    // The diagnostic category comes from the reason and holds neither address nor code.
    EXPECT_EQ(refused->diagnosticCategory(), "pairing_refused");
}

TEST_F(ADBRepositoryWiFi, switchReadsTheAddressOverUSBThenRestartsADBOnWiFiAndConnects) {
    // Routes on the arguments: the address query, then `tcpip`, and anything else is treated as
    // the connect.
    runner.answer = [](const QStringList& arguments) {
        if (shellCommandOf(arguments) == wifiAddressCommand) {
            return succeeded(onWiFi);
        }
        if (arguments.contains("tcpip")) {
            return succeeded("restarting in TCP mode port: 5555\n");
        }
        return succeeded("connected to 192.168.1.25:5555\n");
    };
    EXPECT_EQ(blockingWait(repository.switchToWiFi(usbPhone, "5555")),
              (AndroidDevice{"192.168.1.25:5555", "Pixel 7", AndroidDevice::State::connected,
                             ConnectionMethod::wifi}));
    // The address is read over USB by serial before `tcpip` restarts adbd, and the connect then
    // addresses the phone by IP rather than by serial.
    EXPECT_EQ(runner.calls,
              (QList<QStringList>{{"-s", "R58M123", "shell", withMarker(wifiAddressCommand)},
                                  {"-s", "R58M123", "tcpip", "5555"},
                                  {"connect", "192.168.1.25:5555"}}));
}

// Whatever goes wrong before the restart leaves the phone as it was: no tcpip.
TEST_F(ADBRepositoryWiFi, switchStopsBeforeTheRestartWithoutAWholeWiFiAddress) {
    struct Case {
        const char* reason;
        QByteArray answer;
        // When true, the case sets runner.cutAnswers, so a complete onWiFi answer turns into
        // connectionLost.
        bool cut;
        Reason failure;
    };
    const Case cases[] = {
        {"Wi-Fi off", wifiOff, false, Reason::noWiFiAddress},
        {"no wlan0 at all", "", false, Reason::noWiFiAddress},
        {"only a link-local IPv6 address", "    inet6 fe80::1/64 scope link\n", false,
         Reason::noWiFiAddress},
        {"answer cut off", onWiFi, true, Reason::connectionLost},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        runner.calls.clear();
        // Set on each pass and cleared after the loop, because the runner is shared by every case
        // and the final check.
        runner.cutAnswers = c.cut;
        runner.answer = [&](const QStringList&) { return succeeded(c.answer); };
        const auto error = deviceErrorOf(repository.switchToWiFi(usbPhone, "5555"));
        ASSERT_TRUE(error.has_value());
        EXPECT_EQ(error->reason(), c.failure);
        // Only the address query ran; no `tcpip` was sent.
        EXPECT_EQ(runner.calls.size(), 1);
    }
    runner.cutAnswers = false;
    runner.answer = [](const QStringList&) { return succeeded(wifiOff); };
    EXPECT_EQ(deviceErrorOf(repository.switchToWiFi(usbPhone, "5555"))->description(),
              "The phone is not connected to Wi-Fi. Connect it to the same network as the "
              "computer and try again.");
}

TEST_F(ADBRepositoryWiFi, switchFailsWithADBsWordsWhenTheRestartIsRefused) {
    runner.answer = [](const QStringList& arguments) {
        return arguments.contains("tcpip") ? failed(1, "adb: device 'R58M123' not found\n")
                                           : succeeded(onWiFi);
    };
    const auto error = deviceErrorOf(repository.switchToWiFi(usbPhone, "5555"));
    ASSERT_TRUE(error.has_value());
    // A refused restart is described in adb's own output, trailing newline included.
    EXPECT_EQ(error->description(), "adb: device 'R58M123' not found\n");
    // Only two calls were made: the address query and `tcpip`.
    EXPECT_EQ(runner.calls.size(), 2) << "no connect after a refused restart";
}

// adbd needs a moment to listen after `adb tcpip` returns; connects are tried a few times.
TEST_F(ADBRepositoryWiFi, switchTriesTheConnectAgainWhileADBRestartsThenGivesUp) {
    for (const int refusals : {2, 5}) {
        SCOPED_TRACE(refusals);
        runner.calls.clear();
        int connects = 0;
        runner.answer = [&](const QStringList& arguments) {
            if (arguments.first() != "connect") {
                // Non-connect calls: the address query gets onWiFi, and `tcpip`, which has no
                // shell command, gets an empty success.
                return succeeded(shellCommandOf(arguments).isEmpty() ? "" : onWiFi);
            }
            // adb reports a refused connect with status 0, so only the text tells a refusal from a
            // connection.
            return ++connects > refusals
                       ? succeeded("connected to 192.168.1.25:5555\n")
                       : succeeded(
                             "failed to connect to '192.168.1.25:5555': Connection refused\n");
        };
        // Spawned rather than awaited, so the test can advance the clock while the switch sleeps
        // between tries.
        auto switched = spawn(repository.switchToWiFi(usbPhone, "5555"));
        // There is one pause after each refusal, at most four. With 2 refusals: two tries fail,
        // two 1 s pauses follow, and the third try connects. With 5 refusals: five tries with four
        // pauses between them, then the switch gives up.
        for (int pause = 0; pause < refusals && pause < 4; ++pause) {
            // Waits up to 30 s until the switch is asleep on the clock before moving the clock on.
            ASSERT_TRUE(QTest::qWaitFor([&] { return clock.sleeperCount() == 1; }, 30000));
            clock.advance(1s);
        }
        if (refusals < 5) {
            EXPECT_EQ(blockingWait(switched).id, "192.168.1.25:5555");
            EXPECT_EQ(connects, refusals + 1);
        } else {
            const auto error = deviceErrorOf(std::move(switched));
            ASSERT_TRUE(error.has_value());
            EXPECT_EQ(error->reason(), Reason::hostUnreachable);
            // Unlike the refused restart, this description has the trailing newline trimmed.
            EXPECT_EQ(error->description(),
                      "failed to connect to '192.168.1.25:5555': Connection refused");
            EXPECT_EQ(connects, 5);
        }
    }
}
