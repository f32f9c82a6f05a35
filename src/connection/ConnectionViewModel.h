// The connection screen's state: the devices adb reports, kept fresh by a scan every two
// seconds while the screen is shown; adding a Wi-Fi device by address and port, after pairing
// by code or by switching a USB phone to Wi-Fi; and the device the user chose, which the route
// watches to open the browser.
#pragma once

#include "async/Clock.h"
#include "async/Spawn.h"
#include "device/model/AndroidDevice.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DeviceRepository;
class UsageStatistics;

class ConnectionViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The route owns the connection view model")
    // "usb" or "wifi".
    Q_PROPERTY(QString selectedMethod READ selectedMethodName NOTIFY selectedMethodChanged)
    Q_PROPERTY(QString ipAddress READ ipAddress WRITE setIPAddress NOTIFY ipAddressChanged)
    Q_PROPERTY(QString port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(bool isScanning READ isScanning NOTIFY isScanningChanged)
    Q_PROPERTY(bool isConnecting READ isConnecting NOTIFY isConnectingChanged)
    // The pairing form: the port and the six-digit code of the phone's pairing window.
    Q_PROPERTY(QString pairingPort READ pairingPort WRITE setPairingPort NOTIFY pairingPortChanged)
    Q_PROPERTY(QString pairingCode READ pairingCode WRITE setPairingCode NOTIFY pairingCodeChanged)
    Q_PROPERTY(bool isPairing READ isPairing NOTIFY isPairingChanged)
    // The device being switched from USB to Wi-Fi; empty when none is.
    Q_PROPERTY(QString switchingDeviceID READ switchingDeviceID NOTIFY switchingDeviceIDChanged)
    // Undefined when there is no error.
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue NOTIFY errorMessageChanged)
    Q_PROPERTY(
        QVariantList discoveredDevices READ discoveredDeviceValues NOTIFY discoveredDevicesChanged)
    Q_PROPERTY(QVariant connectedDevice READ connectedDeviceValue NOTIFY connectedDeviceChanged)

public:
    static constexpr std::chrono::seconds scanInterval{2};
    // adb's customary port for a phone switched from USB.
    static constexpr const char* switchedWiFiPort = "5555";

    ConnectionViewModel(DeviceRepository& repository, UsageStatistics& statistics,
                        Clock& clock = steadyClock(), QObject* parent = nullptr);
    ~ConnectionViewModel() override;

    ConnectionMethod selectedMethod() const { return selectedMethod_; }
    QString selectedMethodName() const { return rawValue(selectedMethod_); }
    const QString& ipAddress() const { return ipAddress_; }
    void setIPAddress(const QString& address);
    const QString& port() const { return port_; }
    void setPort(const QString& port);
    bool isScanning() const { return isScanning_; }
    bool isConnecting() const { return isConnecting_; }
    const QString& pairingPort() const { return pairingPort_; }
    void setPairingPort(const QString& port);
    const QString& pairingCode() const { return pairingCode_; }
    void setPairingCode(const QString& code);
    bool isPairing() const { return isPairing_; }
    const QString& switchingDeviceID() const { return switchingDeviceID_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    QVariant errorMessageValue() const;
    const QList<AndroidDevice>& discoveredDevices() const { return discoveredDevices_; }
    QVariantList discoveredDeviceValues() const;
    const std::optional<AndroidDevice>& connectedDevice() const { return connectedDevice_; }
    QVariant connectedDeviceValue() const;
    bool isMonitoring() const { return monitorTask_.has_value(); }

    // Scans at once and then two seconds after each scan, until a device is chosen.
    Q_INVOKABLE void startMonitoring();
    // One scan; none while a device is chosen or another scan runs.
    Task<void> refreshDevices();
    // The Refresh button: one scan in a task of its own.
    Q_INVOKABLE void refresh();
    void selectMethod(ConnectionMethod method);
    Q_INVOKABLE void selectMethod(const QString& method);
    Q_INVOKABLE void addWiFiDevice();
    // The pairing form's action: pairs at the address and pairing port with the code, then
    // adds the device at the address and connection port as addWiFiDevice does.
    Q_INVOKABLE void pairAndAddDevice();
    // A USB device's switch to Wi-Fi, by its position in discoveredDevices; the Wi-Fi device
    // joins the list.
    Q_INVOKABLE void switchDeviceToWiFiAt(int index);
    void switchDeviceToWiFi(const AndroidDevice& device);
    void selectDevice(const AndroidDevice& device);
    // A card of the device list, by its position in discoveredDevices.
    Q_INVOKABLE void selectDeviceAt(int index);
    // The error banner's close button.
    Q_INVOKABLE void dismissErrorMessage();
    // Back from the browser: an empty list, no error, and scanning again.
    void resetAfterDisconnect();

signals:
    void selectedMethodChanged();
    void ipAddressChanged();
    void portChanged();
    void isScanningChanged();
    void isConnectingChanged();
    void pairingPortChanged();
    void pairingCodeChanged();
    void isPairingChanged();
    void switchingDeviceIDChanged();
    void errorMessageChanged();
    void discoveredDevicesChanged();
    void connectedDeviceChanged();

private:
    static Task<void> monitor(QPointer<ConnectionViewModel> self, Clock& clock);
    Task<void> connectWiFi(QString host, QString port);
    Task<void> pairAndConnect(QString host, QString pairingPort, QString code, QString port);
    Task<void> switchToWiFi(AndroidDevice device);
    // A Wi-Fi device that has just been connected replaces its entry or joins the list.
    void addConnectedDevice(const AndroidDevice& device);
    void setScanning(bool scanning);
    void setConnecting(bool connecting);
    void setPairing(bool pairing);
    void setSwitchingDeviceID(const QString& id);
    void setErrorMessage(std::optional<QString> message);
    void setDiscoveredDevices(QList<AndroidDevice> devices);

    DeviceRepository& repository_;
    UsageStatistics& statistics_;
    Clock& clock_;

    ConnectionMethod selectedMethod_ = ConnectionMethod::usb;
    QString ipAddress_;
    QString port_;
    bool isScanning_ = false;
    bool isConnecting_ = false;
    QString pairingPort_;
    QString pairingCode_;
    bool isPairing_ = false;
    QString switchingDeviceID_;
    std::optional<QString> errorMessage_;
    QList<AndroidDevice> discoveredDevices_;
    std::optional<AndroidDevice> connectedDevice_;
    std::optional<TaskHandle<void>> monitorTask_;
    bool scanHasFailed_ = false;
    // The explanations of a failed pairing or switch are longer than a scan period: they stay
    // until closed or replaced, where a successful scan clears other errors.
    bool errorOutlivesScans_ = false;
};
