// Pairing by code and switching to Wi-Fi on the simulated phone with the real adb 34: its
// pairing service proves the code over SPAKE2 and TLS, `tcpip` opens a second port of the same
// phone, and its `ip` reports the Wi-Fi address.
#include "PhoneIntegration.h"
#include "async/BlockingWait.h"
#include "device/model/DeviceRepositoryError.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {

using Reason = DeviceRepositoryError::Reason;

// The code the simulated phone is started with; pairing succeeds only with it.
const QString pairingCode = QStringLiteral("482913");

// Listening on port 0 asks the system for a free port, which is released again when probe is
// destroyed. Returns 0 if listening failed.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : 0;
}

// Returns the DeviceRepositoryError that the task threw, or nullopt when it succeeded. Exceptions
// of other types pass through.
template <typename T> std::optional<DeviceRepositoryError> deviceErrorOf(Task<T> task) {
    try {
        blockingWait(std::move(task));
    } catch (const DeviceRepositoryError& error) {
        return error;
    }
    return std::nullopt;
}

class PhoneWiFi : public PhoneIntegrationTest {
protected:
    // Runs once for the suite. The pairing port is chosen before the simulator starts and kept in
    // the static member so that each test can pair at it.
    static void SetUpTestSuite() {
        DeviceSimulatorFixture::Options options;
        pairingPort = freeLoopbackPort();
        options.pairingPort = pairingPort;
        options.pairingCode = pairingCode;
        startSuite(options);
    }

    // Restores the phone's Wi-Fi address after tests that turn Wi-Fi off.
    void TearDown() override { phone->control(QStringLiteral("wifi 127.0.0.1")); }

    // The phone as it would be listed over a cable: the repository reads no more than that.
    AndroidDevice overUSB() const {
        return {phone->serial(), QStringLiteral("Simulated Phone"), AndroidDevice::State::connected,
                ConnectionMethod::usb};
    }

    static inline quint16 pairingPort = 0;
};

} // namespace

TEST_F(PhoneWiFi, pairingSucceedsWithThePhonesCodeAndIsRefusedWithAnyOther) {
    ASSERT_NE(pairingPort, 0);
    const QString port = QString::number(pairingPort);
    // The code differs from the phone's only in its last digit.
    const auto wrongCode = deviceErrorOf(repository->pair("127.0.0.1", port, "482914"));
    ASSERT_TRUE(wrongCode.has_value());
    // adb 34 cannot tell a wrong code from a closed window or an absent phone.
    EXPECT_EQ(wrongCode->reason(), Reason::pairingRefused) << wrongCode->message().toStdString();

    // A port just released, where nothing listens.
    const quint16 closed = freeLoopbackPort();
    const auto nobody =
        deviceErrorOf(repository->pair("127.0.0.1", QString::number(closed), pairingCode));
    ASSERT_TRUE(nobody.has_value());
    EXPECT_EQ(nobody->reason(), Reason::pairingRefused) << nobody->message().toStdString();

    blockingWait(repository->pair("127.0.0.1", port, pairingCode));
    // The last recorded run is the pairing with "address:port" and the code.
    EXPECT_EQ(runner->calls.last(), (QStringList{"pair", "127.0.0.1:" + port, pairingCode}));
}

TEST_F(PhoneWiFi, aSwitchedPhoneIsListedOverWiFiAndServesTheSameFiles) {
    const QString port = QString::number(freeLoopbackPort());
    const AndroidDevice wireless = blockingWait(repository->switchToWiFi(overUSB(), port));
    const QString serial = "127.0.0.1:" + port;
    EXPECT_EQ(wireless, (AndroidDevice{serial, "Simulated Phone", AndroidDevice::State::connected,
                                       ConnectionMethod::wifi}));
    // The tcpip run is the one before last.
    EXPECT_EQ(runner->calls.at(runner->calls.size() - 2),
              (QStringList{"-s", phone->serial(), "tcpip", port}));

    bool listed = false;
    for (const AndroidDevice& found : blockingWait(repository->devices())) {
        listed =
            listed || (found.id == serial && found.connectionMethod == ConnectionMethod::wifi &&
                       found.state == AndroidDevice::State::connected);
    }
    EXPECT_TRUE(listed);
    QFile marker(hostPath(deviceFolder()) + "/over-wifi.txt");
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    // The marker is the only entry found when listing through the wireless device.
    EXPECT_EQ(blockingWait(repository->listFiles(deviceFolder(), wireless)).size(), 1);

    // Returns the phone to USB and drops the wireless connection, so the next tests see only the
    // cable.
    phone->adb({"-s", serial, "usb"});
    phone->adb({"disconnect", serial});
}

TEST_F(PhoneWiFi, aPhoneWithoutWiFiIsToldSoAndStaysOnItsCable) {
    phone->control(QStringLiteral("wifi off"));
    const quint16 port = freeLoopbackPort();
    const auto error = deviceErrorOf(repository->switchToWiFi(overUSB(), QString::number(port)));
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->reason(), Reason::noWiFiAddress);
    // No tcpip run takes place, so the phone is not restarted.
    EXPECT_EQ(runner->count("tcpip"), 0) << "the phone was not restarted";
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, port);
    // Nothing listens at the chosen port, so the phone never switched to it.
    EXPECT_FALSE(probe.waitForConnected(500));
}
