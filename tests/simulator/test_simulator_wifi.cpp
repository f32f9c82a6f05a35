// The phone over Wi-Fi with the real adb: "adb tcpip" opens a second way to the same phone, the
// shell's ip reports the Wi-Fi address that the product reads before it connects, and "adb pair"
// succeeds only with the pairing code.
#include "SimulatorTestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QTcpServer>
#include <QThread>

namespace {

// All tests in this suite share one phone started with a Wi-Fi address. SimulatorIpTest derives
// from it and changes that address per case.
class SimulatorWifiTest : public PhonePerSuiteTest {
protected:
    static void SetUpTestSuite() {
        DeviceSimulatorFixture::Options options;
        options.wifiAddress = QStringLiteral("10.0.0.5/16");
        startPhone(options);
    }

    // The serial can be the phone's first serial or the wireless host:port, so one helper reaches
    // the phone through either connection.
    DeviceSimulatorFixture::ADBResult adbOn(const QString& serial, QStringList arguments) const {
        return phone->adb(QStringList{QStringLiteral("-s"), serial} + arguments);
    }

    // The state word of `serial` in `adb devices`, polled until it reads `state`.
    bool listedAs(const QString& serial, const QString& state) const {
        // Polls `adb devices` every 100 ms for up to 20 seconds and returns false on timeout. A
        // match needs the serial, a tab and the state word, as adb lists them.
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            const auto listed = phone->adb({QStringLiteral("devices")});
            if (listed.standardOutput.contains((serial + QLatin1Char('\t') + state).toUtf8())) {
                return true;
            }
            QThread::msleep(100);
        }
        return false;
    }
};

// Binds loopback port 0 so the system picks a free port, then returns its number. The probe server
// closes when it goes out of scope, so the phone can bind the port next. The result is 0 if
// listening failed.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// True only if something accepts a connection on the port within one second.
bool acceptsConnections(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(1000);
}

TEST_F(SimulatorWifiTest, tcpipListsTheSamePhoneTwiceAndUsbClosesThePortAgain) {
    const quint16 port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    const QString wireless = QStringLiteral("127.0.0.1:%1").arg(port);
    // tcpip makes the phone listen on the chosen port as well, giving a second serial for the same
    // phone.
    const auto switched = adbOn(phone->serial(), {QStringLiteral("tcpip"), QString::number(port)});
    EXPECT_EQ(switched.exitStatus, 0) << switched.standardError.toStdString();
    EXPECT_EQ(switched.standardOutput,
              QStringLiteral("restarting in TCP mode port: %1\n").arg(port).toUtf8());
    // Asking again for the same port changes nothing.
    EXPECT_EQ(adbOn(phone->serial(), {QStringLiteral("tcpip"), QString::number(port)}).exitStatus,
              0);

    // The connect result itself is not checked; listedAs decides whether the new serial appeared.
    phone->adb({QStringLiteral("connect"), wireless});
    ASSERT_TRUE(listedAs(wireless, QStringLiteral("device")));
    EXPECT_TRUE(listedAs(phone->serial(), QStringLiteral("device")))
        << "the first connection stays";
    // Writing through the first serial and reading through the wireless one proves that both reach
    // the same phone's storage.
    ASSERT_EQ(adbOn(phone->serial(),
                    {QStringLiteral("shell"), QStringLiteral("echo same > /sdcard/which.txt")})
                  .exitStatus,
              0);
    EXPECT_EQ(adbOn(wireless, {QStringLiteral("shell"), QStringLiteral("cat /sdcard/which.txt")})
                  .standardOutput,
              "same\n");

    // The usb request travels over the wireless connection whose port it then closes.
    const auto back = adbOn(wireless, {QStringLiteral("usb")});
    EXPECT_EQ(back.standardOutput, "restarting in USB mode\n");
    // The phone answers first and closes the port after, as adbd restarts after its answer.
    const QDeadlineTimer closing(5000);
    // Each check can itself wait up to one second, so the loop may run somewhat past its 5 seconds
    // before the final check.
    while (acceptsConnections(port) && !closing.hasExpired()) {
        QThread::msleep(50);
    }
    EXPECT_FALSE(acceptsConnections(port));
    EXPECT_TRUE(acceptsConnections(static_cast<quint16>(phone->serial().section(':', 1).toUInt())))
        << "the first port stays open";
    // Disconnecting keeps the wireless entry out of the adb server for later tests that share this
    // phone.
    phone->adb({QStringLiteral("disconnect"), wireless});
}

TEST_F(SimulatorWifiTest, ipReportsTheAddressGivenAtStart) {
    const auto result = phone->shell(QStringLiteral("ip -f inet addr show wlan0"));
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput,
              "30: wlan0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc mq state UP group "
              "default qlen 3000\n"
              "    inet 10.0.0.5/16 brd 10.0.255.255 scope global wlan0\n"
              "       valid_lft forever preferred_lft forever\n");
}

// Uses its own phone, because the pairing port and code are start options. The port comes from
// freeLoopbackPort and the code is fixed.
TEST(SimulatorPairingTest, adbPairSucceedsOnlyWithTheCode) {
    DeviceSimulatorFixture::Options options;
    options.pairingPort = freeLoopbackPort();
    options.pairingCode = QStringLiteral("482913");
    DeviceSimulatorFixture phone(options);
    phone.start();
    const QString address = QStringLiteral("127.0.0.1:%1").arg(options.pairingPort);

    // A wrong code first: the service stays for the next attempt, as adbd's does.
    const auto refused = phone.adb({QStringLiteral("pair"), address, QStringLiteral("482914")});
    // The wrong code differs from the right one in its last digit only, so any accepted near-miss
    // would show here.
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_FALSE((refused.standardOutput + refused.standardError).contains("Successfully"))
        << refused.standardOutput.toStdString();

    // Pairing again after the refusal shows that the pairing service stayed up.
    const auto paired = phone.adb({QStringLiteral("pair"), address, options.pairingCode});
    EXPECT_EQ(paired.exitStatus, 0) << paired.standardError.toStdString();
    // trimmed() drops the trailing newline; the guid text is fixed by the simulator.
    EXPECT_EQ(paired.standardOutput.trimmed().toStdString(),
              QStringLiteral("Successfully paired to %1 [guid=adb-simulated_phone-pavrel]")
                  .arg(address)
                  .toStdString());
}

// control is the simulator command that sets the Wi-Fi state before command runs in the phone's
// shell. Both output streams and the status are compared.
struct WifiCase {
    const char* reason;
    const char* control;
    const char* command;
    const char* standardOutput;
    const char* standardError;
    int status;
};

void PrintTo(const WifiCase& c, std::ostream* out) {
    *out << c.reason;
}

class SimulatorIpTest : public SimulatorWifiTest, public testing::WithParamInterface<WifiCase> {};

TEST_P(SimulatorIpTest, ipReportsTheWifiAddress) {
    const auto& c = GetParam();
    // Each case sets the Wi-Fi state itself before running, so its result does not depend on which
    // case ran before. The control result is not checked.
    phone->control(QString::fromUtf8(c.control));
    const auto result = phone->shell(QString::fromUtf8(c.command));
    EXPECT_EQ(result.standardOutput.toStdString(), c.standardOutput);
    EXPECT_EQ(result.standardError.toStdString(), c.standardError);
    EXPECT_EQ(result.exitStatus, c.status);
}

// With -o, ip joins each address's lines with a backslash; "\\" in the C string is that one
// backslash. The /24 address gives broadcast .255 in its last part. After "wifi off", asking for
// wlan0 fails with status 1 and a message on stderr, while listing all addresses still succeeds
// with only lo.
INSTANTIATE_TEST_SUITE_P(
    Addresses, SimulatorIpTest,
    testing::Values(
        WifiCase{"loopback, as the tests connect", "wifi 127.0.0.1", "ip -4 addr show dev wlan0",
                 "30: wlan0: <BROADCAST,MULTICAST,UP,LOWER_UP> mtu 1500 qdisc mq state UP group "
                 "default qlen 3000\n"
                 "    inet 127.0.0.1/8 brd 127.255.255.255 scope global wlan0\n"
                 "       valid_lft forever preferred_lft forever\n",
                 "", 0},
        WifiCase{"one line per address", "wifi 192.168.1.23/24", "ip -o -4 addr show",
                 "1: lo    inet 127.0.0.1/8 scope host lo\\       valid_lft forever "
                 "preferred_lft forever\n"
                 "30: wlan0    inet 192.168.1.23/24 brd 192.168.1.255 scope global wlan0\\       "
                 "valid_lft forever preferred_lft forever\n",
                 "", 0},
        WifiCase{"no Wi-Fi: wlan0 does not exist", "wifi off", "ip -f inet addr show wlan0", "",
                 "Device \"wlan0\" does not exist.\n", 1},
        WifiCase{"no Wi-Fi: only lo is listed", "wifi off", "ip -f inet addr show",
                 "1: lo: <LOOPBACK,UP,LOWER_UP> mtu 65536 qdisc noqueue state UNKNOWN group "
                 "default qlen 1000\n"
                 "    inet 127.0.0.1/8 scope host lo\n"
                 "       valid_lft forever preferred_lft forever\n",
                 "", 0},
        WifiCase{"other objects are unknown", "wifi 127.0.0.1", "ip route", "",
                 "Object \"route\" is unknown, try \"ip help\".\n", 1}));

} // namespace
