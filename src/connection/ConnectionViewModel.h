// The connection screen's state: the devices adb reports, kept fresh by a scan every two
// seconds while the screen is shown; adding a Wi-Fi device by address and port; and the
// device the user chose, which the route watches to open the browser.
#pragma once

#include "async/Clock.h"
#include "async/Spawn.h"
#include "device/model/AndroidDevice.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class DeviceRepository;
class DiagnosticLogger;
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
    // Undefined when there is no error.
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue NOTIFY errorMessageChanged)
    Q_PROPERTY(
        QVariantList discoveredDevices READ discoveredDeviceValues NOTIFY discoveredDevicesChanged)
    Q_PROPERTY(QVariant connectedDevice READ connectedDeviceValue NOTIFY connectedDeviceChanged)

public:
    static constexpr std::chrono::seconds scanInterval{2};

    ConnectionViewModel(DeviceRepository& repository, UsageStatistics& statistics,
                        Clock& clock = steadyClock(), DiagnosticLogger* log = nullptr,
                        QObject* parent = nullptr);
    ~ConnectionViewModel() override;

    ConnectionMethod selectedMethod() const { return selectedMethod_; }
    QString selectedMethodName() const { return rawValue(selectedMethod_); }
    const QString& ipAddress() const { return ipAddress_; }
    void setIPAddress(const QString& address);
    const QString& port() const { return port_; }
    void setPort(const QString& port);
    bool isScanning() const { return isScanning_; }
    bool isConnecting() const { return isConnecting_; }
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
    void errorMessageChanged();
    void discoveredDevicesChanged();
    void connectedDeviceChanged();

private:
    static Task<void> monitor(QPointer<ConnectionViewModel> self, Clock& clock);
    Task<void> connectWiFi(QString host);
    DiagnosticLogger& log() const;
    void setScanning(bool scanning);
    void setConnecting(bool connecting);
    void setErrorMessage(std::optional<QString> message);
    void setDiscoveredDevices(QList<AndroidDevice> devices);

    DeviceRepository& repository_;
    UsageStatistics& statistics_;
    Clock& clock_;
    DiagnosticLogger* log_;

    ConnectionMethod selectedMethod_ = ConnectionMethod::usb;
    QString ipAddress_;
    QString port_;
    bool isScanning_ = false;
    bool isConnecting_ = false;
    std::optional<QString> errorMessage_;
    QList<AndroidDevice> discoveredDevices_;
    std::optional<AndroidDevice> connectedDevice_;
    std::optional<TaskHandle<void>> monitorTask_;
    bool scanHasFailed_ = false;
};
