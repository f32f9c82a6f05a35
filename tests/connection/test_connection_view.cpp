// The connection screen over its view model and a scripted phone: the device list and its
// states, choosing a device, the Wi-Fi form and its button, the error banner, and the
// debugging help, with screenshots of each in both languages and both themes; markup in the
// phones' names and adb's words shown as written.
#include "DiagnosticLogWatch.h"
#include "EventLoop.h"
#include "LoopbackHTTPServer.h"
#include "OpenedWebPages.h"
#include "QmlViewHarness.h"
#include "RecordingStatistics.h"
#include "ScriptedDeviceRepository.h"
#include "async/ManualClock.h"
#include "connection/ConnectionViewModel.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"
#include "platform/HostNaming.h"

#include <QGuiApplication>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_ConnectionPlugin)

namespace {

// The window fills itself with a ConnectionView and passes on the required viewModel property. The
// fixed 1120 by 720 size gives every screenshot the same dimensions.
const QByteArray document = R"(
import QtQuick
import QtQuick.Window
import Pavrel.Interface
import Pavrel.Connection

Window {
    id: window
    required property var viewModel
    width: 1120
    height: 720
    color: Theme.palette.windowBackground
    ConnectionView {
        anchors.fill: parent
        viewModel: window.viewModel
    }
}
)";

// The shared devices cover each row state the screen draws: a connected USB phone, an unauthorized
// one, one without USB permission whose name equals its serial, and an offline Wi-Fi tablet whose
// id is address and port while its name is the address alone.
const AndroidDevice usbPhone{"R58M123", "Pixel 7", AndroidDevice::State::connected,
                             ConnectionMethod::usb};
const AndroidDevice lockedPhone{"R58M999", "Galaxy S21", AndroidDevice::State::unauthorized,
                                ConnectionMethod::usb};
const AndroidDevice deniedPhone{"R58M555", "R58M555", AndroidDevice::State::noPermissions,
                                ConnectionMethod::usb};
// What an older adb server lists for a phone it may not open.
const AndroidDevice deniedHiddenPhone{"????????????", "????????????",
                                      AndroidDevice::State::noPermissions, ConnectionMethod::usb};
const AndroidDevice offlineTablet{"192.168.1.7:5555", "192.168.1.7", AndroidDevice::State::offline,
                                  ConnectionMethod::wifi};

// Members are built in declaration order, so the repository, statistics and clock exist before
// viewModel_ takes them. Destruction runs in reverse, so views_ and its QML are torn down before
// the view model they read from.
class ConnectionScreen : public testing::Test {
protected:
    // The language manager is a process-wide singleton that another test switches to Russian.
    // Pinning English here keeps the asserted status and banner texts stable.
    void SetUp() override { AppLanguageManager::shared().setCurrent(AppLanguage::english); }

    // The devices are scripted before the document loads and before monitoring starts, so the
    // first scan already returns them.
    void show(QList<AndroidDevice> devices) {
        repository_.attached = std::move(devices);
        ASSERT_TRUE(views_.loadDocument(
            document, {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&viewModel_))}}));
        viewModel_.startMonitoring();
        settle();
    }

    // Texts come back in the order findAll yields the items, and the tests compare that order with
    // the device list's order.
    QStringList rowTexts(const char* objectName) const {
        QStringList texts;
        for (QQuickItem* item : views_.findAll(QString::fromLatin1(objectName)))
            texts.append(item->property("text").toString());
        return texts;
    }

    FreshPreferences preferences_;
    ScriptedDeviceRepository repository_;
    RecordingStatistics statistics_;
    ManualClock clock_;
    DiagnosticLogWatch log_;
    ConnectionViewModel viewModel_{repository_, statistics_, clock_};
    QmlViewHarness views_;
};

// Clicking the unauthorized row at index 1 chooses nothing. Only the connected row at index 0 sets
// connectedDevice, and it becomes exactly usbPhone.
TEST_F(ConnectionScreen, listsEveryDeviceWithItsStateAndOpensOnlyAConnectedOne) {
    show({usbPhone, lockedPhone, offlineTablet});
    EXPECT_EQ(rowTexts("deviceRowName"), QStringList({"Pixel 7", "Galaxy S21", "192.168.1.7"}));
    EXPECT_EQ(
        rowTexts("deviceRowStatus"),
        QStringList({"Ready to connect", "Allow debugging on the phone", "Device is offline"}));
    EXPECT_EQ(views_.find("noDevices"), nullptr);
    views_.saveScreenshots("connection", "devices");

    const QList<QQuickItem*> rows = views_.findAll("deviceRow");
    ASSERT_EQ(rows.size(), 3);
    views_.clickItem(rows.at(1));
    settle();
    EXPECT_FALSE(viewModel_.connectedDevice().has_value());
    views_.clickItem(rows.at(0));
    settle();
    EXPECT_EQ(viewModel_.connectedDevice(), usbPhone);
}

TEST_F(ConnectionScreen, aPhoneTheSystemWillNotOpenExplainsTheUdevRulesAndPlugdev) {
    OpenedWebPages pages;
    show({deniedPhone, deniedHiddenPhone, lockedPhone});
    // Both denied phones read "No USB access". The serial-named phone keeps its serial as its
    // name, while the one adb listed with a placeholder shows the generic "Android phone".
    EXPECT_EQ(rowTexts("deviceRowName"), QStringList({"R58M555", "Android phone", "Galaxy S21"}));
    EXPECT_EQ(rowTexts("deviceRowStatus"),
              QStringList({"No USB access", "No USB access", "Allow debugging on the phone"}));
    // The help panel appears because at least one row lacks USB permission. A row without
    // permission cannot be chosen either, as the click below shows.
    ASSERT_NE(views_.find("usbPermissionHelp"), nullptr);
    views_.saveScreenshots("connection", "usb-no-permissions");

    views_.clickItem(views_.findAll("deviceRow").at(0));
    settle();
    EXPECT_FALSE(viewModel_.connectedDevice().has_value());
    // The link is expected to request exactly one page, and only that page's host is checked.
    views_.click("usbPermissionHelpLink");
    ASSERT_EQ(pages.urls().size(), 1);
    EXPECT_EQ(pages.urls().at(0).host(), "developer.android.com");

    // The help goes once the rules work and the phone lists as unauthorized or ready.
    repository_.attached = {lockedPhone};
    // Refreshing with only an unauthorized phone attached must remove the help, so it follows the
    // current list and does not stay once shown.
    views_.click("refreshButton");
    settle();
    EXPECT_EQ(views_.find("usbPermissionHelp"), nullptr);
}

TEST_F(ConnectionScreen, showsTheEmptyStateAndRefreshScansAgain) {
    show({});
    ASSERT_NE(views_.find("noDevices"), nullptr);
    views_.saveScreenshots("connection", "no-devices");
    // Scans are counted only after startup, so the check below measures exactly one new scan
    // caused by the button, however many the monitor made on its own.
    const qsizetype scans = repository_.calls.count(QStringLiteral("devices"));
    repository_.attached = {usbPhone};
    views_.click("refreshButton");
    settle();
    EXPECT_EQ(repository_.calls.count(QStringLiteral("devices")), scans + 1);
    EXPECT_EQ(rowTexts("deviceRowName"), QStringList({"Pixel 7"}));
}

TEST_F(ConnectionScreen, wifiFormEnablesAddOnlyWithAddressAndPortAndAddsTheDevice) {
    show({usbPhone});
    EXPECT_EQ(views_.find("wifiForm"), nullptr);
    views_.click("wifiMethodCard");
    settle();
    ASSERT_NE(views_.find("wifiForm"), nullptr);

    views_.click("addressField");
    // The leading space is kept in ipAddress because the view model stores fields as typed and
    // trims only when it acts. The add button stays disabled until a port is also present.
    views_.type(" 192.168.1.40");
    EXPECT_EQ(viewModel_.ipAddress(), " 192.168.1.40");
    EXPECT_FALSE(views_.find("addDeviceButton")->isEnabled());
    // Tab moves from the address to the port.
    views_.key(Qt::Key_Tab);
    views_.type("37123");
    EXPECT_EQ(viewModel_.port(), "37123");
    EXPECT_TRUE(views_.find("addDeviceButton")->isEnabled());
    views_.saveScreenshots("connection", "wifi-form");

    // Return submits the form, and the connect call carries the trimmed address joined to the port
    // with a colon.
    views_.key(Qt::Key_Return);
    settle();
    EXPECT_TRUE(repository_.calls.contains(QStringLiteral("connect 192.168.1.40:37123")))
        << repository_.calls.join(", ").toStdString();

    // Switching back to USB hides the form but keeps the address text, leading space included.
    views_.click("usbMethodCard");
    settle();
    EXPECT_EQ(views_.find("wifiForm"), nullptr);
    EXPECT_EQ(viewModel_.ipAddress(), " 192.168.1.40");
}

TEST_F(ConnectionScreen, pairingFormPairsOnlyWithEveryFieldFilledThenAddsTheDevice) {
    show({});
    views_.click("wifiMethodCard");
    settle();
    ASSERT_NE(views_.find("pairingForm"), nullptr);
    views_.click("addressField");
    views_.type("192.168.1.25");
    views_.key(Qt::Key_Tab);
    views_.type("41567");
    EXPECT_FALSE(views_.find("pairButton")->isEnabled());
    // The pair button needs all four fields: address, connection port, pairing port and code. With
    // three of them it is still disabled.
    views_.click("pairingPortField");
    views_.type("37099");
    EXPECT_FALSE(views_.find("pairButton")->isEnabled());
    // Tab moves from the pairing port to the code.
    views_.key(Qt::Key_Tab);
    views_.type("012345");
    EXPECT_EQ(viewModel_.pairingCode(), "012345");
    EXPECT_TRUE(views_.find("pairButton")->isEnabled());
    views_.saveScreenshots("connection", "wifi-pairing");

    const QString pairCall = QStringLiteral("pair 192.168.1.25:37099 012345");
    // Closing the gate holds the pair call unfinished, so the busy state can be checked and
    // photographed before the result arrives.
    repository_.gates.close(pairCall);
    views_.key(Qt::Key_Return);
    settle();
    EXPECT_TRUE(viewModel_.isPairing());
    EXPECT_FALSE(views_.find("addDeviceButton")->isEnabled()) << "one Wi-Fi action at a time";
    views_.saveScreenshots("connection", "wifi-pairing-busy");
    repository_.gates.open(pairCall);
    settle();
    // After the gate opens, the calls from the pairing onward are the pair on the pairing port
    // followed by a connect on the connection port. The new Wi-Fi row is named by its address, and
    // the code field is emptied.
    EXPECT_EQ(repository_.calls.mid(repository_.calls.indexOf(pairCall)),
              (QStringList{pairCall, "connect 192.168.1.25:41567"}));
    EXPECT_EQ(rowTexts("deviceRowName"), QStringList({"192.168.1.25"}));
    EXPECT_EQ(views_.findAll("pairingCodeField").first()->property("text").toString(), "");
}

TEST_F(ConnectionScreen, aRefusedPairingExplainsWhatToCheck) {
    show({});
    // The form is filled through the view model, so this test does not depend on typing or focus
    // order.
    viewModel_.selectMethod(QStringLiteral("wifi"));
    viewModel_.setIPAddress("192.168.1.25");
    viewModel_.setPort("41567");
    viewModel_.setPairingPort("37099");
    viewModel_.setPairingCode("012345");
    // adb's raw protocol text must not reach the banner; the message instead opens with the
    // localized pairing explanation.
    repository_.fail(QStringLiteral("pair 192.168.1.25:37099 012345"),
                     DeviceRepositoryError::connectionFailed(
                         DeviceRepositoryError::Reason::pairingRefused,
                         "error: protocol fault (couldn't read status message): Success\n"));
    views_.click("pairButton");
    settle();
    ASSERT_TRUE(views_.waitFor("connectionErrorBanner"));
    EXPECT_TRUE(views_.text("errorBannerMessage").startsWith("Pairing failed."))
        << views_.text("errorBannerMessage").toStdString();
    views_.saveScreenshots("connection", "wifi-pairing-refused");
}

TEST_F(ConnectionScreen, aReadyUSBPhoneOffersTheSwitchToWiFiAndJoinsTheListOverWiFi) {
    show({usbPhone, lockedPhone});
    // Only the ready phone's row shows the button: an unauthorized phone cannot be switched.
    const QList<QQuickItem*> switches = views_.findAll("switchToWiFiButton");
    ASSERT_EQ(switches.size(), 1);
    ASSERT_EQ(views_.findAll("deviceRow").first()->property("deviceID"), "R58M123");
    views_.saveScreenshots("connection", "switch-offer");

    // The switch call names the phone's serial and port 5555, and the gate holds it open so the
    // busy state can be seen.
    const QString switchCall = QStringLiteral("switchToWiFi R58M123 5555");
    repository_.gates.close(switchCall);
    views_.clickItem(switches.at(0));
    settle();
    EXPECT_EQ(viewModel_.switchingDeviceID(), "R58M123");
    // The switch button sits inside the row, but pressing it must not also count as choosing the
    // row.
    EXPECT_FALSE(viewModel_.connectedDevice().has_value()) << "the switch is not the row's click";
    views_.saveScreenshots("connection", "switch-busy");
    repository_.gates.open(switchCall);
    settle();
    // The switched phone joins as a third row with the same name and is marked isWiFi. The only
    // switch button stays on the USB row.
    EXPECT_EQ(rowTexts("deviceRowName"), QStringList({"Pixel 7", "Galaxy S21", "Pixel 7"}));
    const QList<QQuickItem*> rows = views_.findAll("deviceRow");
    ASSERT_EQ(rows.size(), 3);
    EXPECT_TRUE(rows.at(2)->property("isWiFi").toBool());
    EXPECT_EQ(views_.findAll("switchToWiFiButton").size(), 1) << "none on the Wi-Fi row";
    views_.saveScreenshots("connection", "switch-done");
}

TEST_F(ConnectionScreen, errorBannerShowsTheScanFailureUntilClosed) {
    // The failure is scripted before show, so the very first scan fails and the banner appears
    // without any refresh.
    repository_.fail(QStringLiteral("devices"), DeviceRepositoryError::commandFailedWithOutput(
                                                    QStringLiteral("adb server is not running")));
    show({});
    ASSERT_TRUE(viewModel_.errorMessage().has_value());
    ASSERT_TRUE(views_.waitFor("connectionErrorBanner"));
    EXPECT_FALSE(views_.text("errorBannerMessage").isEmpty());
    views_.saveScreenshots("connection", "error-banner");
    // Closing the banner clears the view model's message itself, not only the banner.
    views_.click("errorBannerClose");
    EXPECT_FALSE(viewModel_.errorMessage().has_value());
}

// A phone names itself and adb words its errors: markup in either is shown as written, and an
// image in it never makes the window ask for that address.
TEST_F(ConnectionScreen, markupInDeviceNamesAndErrorsIsShownAsWrittenAndFetchesNothing) {
    // The server records every request it receives, and the beacon image points at it. Any fetch
    // of the beacon would therefore show up in its request list.
    LoopbackHTTPServer server;
    const QString beacon = QStringLiteral("<img src=\"%1\">").arg(server.url("/beacon").toString());
    const AndroidDevice markedPhone{"R58M777", "<b>Pixel</b> " + beacon,
                                    AndroidDevice::State::connected, ConnectionMethod::usb};
    const AndroidDevice markedTablet{"R58M778", "<i>Tab</i> " + beacon,
                                     AndroidDevice::State::unauthorized, ConnectionMethod::usb};
    show({markedPhone, markedTablet});
    // The scan is made to fail only after the marked devices are listed, so the rows and the
    // banner with adb's marked text are on screen together.
    repository_.fail(QStringLiteral("devices"),
                     DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::other,
                                                          "<b>adb</b>: failed " + beacon));
    views_.click("refreshButton");
    settle();
    ASSERT_TRUE(views_.waitFor("connectionErrorBanner"));

    // Every visible item holding each fragment must draw it as plain text. An empty match list
    // fails too, so markup cannot pass by being dropped.
    for (const QString& needle : {QStringLiteral("<b>Pixel</b>"), QStringLiteral("<i>Tab</i>"),
                                  QStringLiteral("<b>adb</b>")}) {
        const QList<QQuickItem*> texts = views_.textsHolding(needle);
        EXPECT_FALSE(texts.isEmpty()) << needle.toStdString() << " is not shown";
        for (QQuickItem* text : texts) {
            EXPECT_TRUE(QmlViewHarness::drawsTextAsWritten(text))
                << needle.toStdString() << " drawn as markup in "
                << text->objectName().toStdString();
        }
    }
    views_.saveScreenshots("connection", "markup-as-written");
    // An image that markup would show is asked for as soon as it is laid out, so before one
    // the engine is asked for now.
    ASSERT_TRUE(views_.fetchImage(server.url("/after")));
    // Because requests are recorded in order, a single request to /after proves the beacon was
    // never asked for.
    ASSERT_FALSE(server.requests().isEmpty());
    EXPECT_EQ(server.requests().constFirst().path, "/after");
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(ConnectionScreen, debuggingHelpOpensOnTheCableStepsEveryTime) {
    show({usbPhone});
    views_.click("debuggingHelpButton");
    ASSERT_TRUE(views_.waitFor("helpTitle"));
    // The help always opens on the cable tab, which has five steps.
    EXPECT_EQ(views_.findAll("helpStep").size(), 5);
    // Off the Mac the cable steps also say what the computer needs.
    EXPECT_EQ(views_.find("helpHostRequirement") != nullptr, hostNaming() == HostNaming::computer);
    views_.saveScreenshots("connection", "help-usb");

    // The second segment is the Wi-Fi tab, with seven steps and no host requirement.
    views_.click("segment1");
    // Pairing by code and the switch from USB are among the Wi-Fi steps.
    EXPECT_EQ(views_.findAll("helpStep").size(), 7);
    EXPECT_EQ(views_.find("helpHostRequirement"), nullptr);
    views_.saveScreenshots("connection", "help-wifi");

    views_.key(Qt::Key_Escape);
    // Escape is followed by a wait because the help may leave over later event-loop turns.
    // Reopening must show the cable tab again, not the Wi-Fi tab last seen.
    ASSERT_TRUE(QTest::qWaitFor([this] { return views_.find("helpTitle") == nullptr; }));
    EXPECT_EQ(views_.find("helpTitle"), nullptr);
    views_.click("debuggingHelpButton");
    ASSERT_TRUE(views_.waitFor("helpTitle"));
    EXPECT_EQ(views_.findAll("helpStep").size(), 5);
}

} // namespace
