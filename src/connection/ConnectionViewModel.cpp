/*
 * Drives the connection screen. A monitor task rescans devices at an interval until a device is
 * chosen. Wi-Fi connect, pairing and USB-to-Wi-Fi switching run as spawned tasks, whose results
 * update the discovered list and the error message. Every setter emits its change signal only when
 * the value differs. Each coroutine holds a QPointer to the view model and touches nothing after
 * an await if the view model is gone. An error from pairing or switching is marked to outlive
 * scans; any later setErrorMessage call clears that mark.
 */
#include "connection/ConnectionViewModel.h"

#include "async/CancelledError.h"
#include "device/model/DeviceValues.h"
#include "device/model/ErrorDescription.h"
#include "device/repository/DeviceRepository.h"
#include "diagnostics/DiagnosticLogger.h"
#include "statistics/UsageStatistics.h"

#include <QPointer>

#include <algorithm>

ConnectionViewModel::ConnectionViewModel(DeviceRepository& repository, UsageStatistics& statistics,
                                         Clock& clock, QObject* parent)
    : QObject(parent), repository_(repository), statistics_(statistics), clock_(clock) {}

ConnectionViewModel::~ConnectionViewModel() {
    // The monitor is cancelled together with the view model. Its loop also checks the QPointer.
    if (monitorTask_) {
        monitorTask_->cancel();
    }
}

void ConnectionViewModel::setIPAddress(const QString& address) {
    if (ipAddress_ != address) {
        ipAddress_ = address;
        emit ipAddressChanged();
    }
}

void ConnectionViewModel::setPort(const QString& port) {
    if (port_ != port) {
        port_ = port;
        emit portChanged();
    }
}

void ConnectionViewModel::setPairingPort(const QString& port) {
    if (pairingPort_ != port) {
        pairingPort_ = port;
        emit pairingPortChanged();
    }
}

void ConnectionViewModel::setPairingCode(const QString& code) {
    if (pairingCode_ != code) {
        pairingCode_ = code;
        emit pairingCodeChanged();
    }
}

QVariant ConnectionViewModel::errorMessageValue() const {
    // An absent message becomes a null QVariant for QML.
    return errorMessage_ ? QVariant(*errorMessage_) : QVariant();
}

QVariantList ConnectionViewModel::discoveredDeviceValues() const {
    QVariantList values;
    for (const AndroidDevice& device : discoveredDevices_) {
        values.append(variantMap(device));
    }
    return values;
}

QVariant ConnectionViewModel::connectedDeviceValue() const {
    return optionalVariant(connectedDevice_);
}

void ConnectionViewModel::setScanning(bool scanning) {
    if (isScanning_ != scanning) {
        isScanning_ = scanning;
        emit isScanningChanged();
    }
}

void ConnectionViewModel::setConnecting(bool connecting) {
    if (isConnecting_ != connecting) {
        isConnecting_ = connecting;
        emit isConnectingChanged();
    }
}

void ConnectionViewModel::setPairing(bool pairing) {
    if (isPairing_ != pairing) {
        isPairing_ = pairing;
        emit isPairingChanged();
    }
}

void ConnectionViewModel::setSwitchingDeviceID(const QString& id) {
    if (switchingDeviceID_ != id) {
        switchingDeviceID_ = id;
        emit switchingDeviceIDChanged();
    }
}

void ConnectionViewModel::setErrorMessage(std::optional<QString> message) {
    // Every message change clears the mark that lets an error survive scans. The pairing and
    // switch failures set it again right after this call.
    errorOutlivesScans_ = false;
    if (errorMessage_ != message) {
        errorMessage_ = std::move(message);
        emit errorMessageChanged();
    }
}

void ConnectionViewModel::dismissErrorMessage() {
    setErrorMessage(std::nullopt);
}

void ConnectionViewModel::setDiscoveredDevices(QList<AndroidDevice> devices) {
    if (discoveredDevices_ != devices) {
        discoveredDevices_ = std::move(devices);
        emit discoveredDevicesChanged();
    }
}

void ConnectionViewModel::startMonitoring() {
    // Only one monitor runs; a call while one exists does nothing.
    if (monitorTask_) {
        return;
    }
    monitorTask_ = spawn(monitor(QPointer<ConnectionViewModel>(this), clock_));
}

Task<void> ConnectionViewModel::monitor(QPointer<ConnectionViewModel> self, Clock& clock) {
    // The loop ends when its task is cancelled or the view model is destroyed.
    while (!isCurrentTaskCancelled() && self) {
        // A scan under way when the monitor stops runs to its end and still updates the list.
        auto scan = [self]() -> Task<void> {
            if (self) {
                co_await self->refreshDevices();
            }
        };
        co_await fresh(scan);
        try {
            // A cancelled sleep is swallowed, so the loop condition sees the cancellation and
            // exits normally.
            co_await clock.sleep(scanInterval);
        } catch (const CancelledError&) {
        }
    }
}

Task<void> ConnectionViewModel::refreshDevices() {
    // No scan runs while a device is selected, and isScanning_ keeps scans from overlapping.
    if (connectedDevice_ || isScanning_) {
        co_return;
    }
    setScanning(true);
    QPointer<ConnectionViewModel> self(this);
    std::exception_ptr failure;
    QList<AndroidDevice> found;
    try {
        // The failure is captured here and handled after the try. This leaves room to check `self`
        // first, and co_await cannot appear inside a catch handler.
        found = co_await repository_.devices();
    } catch (...) {
        failure = std::current_exception();
    }
    // The view model was destroyed during the await, so none of its members may be touched.
    if (!self) {
        co_return;
    }
    if (!failure) {
        setDiscoveredDevices(found);
        // A pairing or switch error stays on screen through successful scans until something else
        // replaces or dismisses it.
        if (!errorOutlivesScans_) {
            setErrorMessage(std::nullopt);
        }
        // Recovery is logged once, after a run of failures, with the number of devices found.
        if (scanHasFailed_) {
            DiagnosticLogger::shared().log(
                DiagnosticEvent::connectionScanRecovered,
                {{QStringLiteral("device_count"), QString::number(found.size())}});
            scanHasFailed_ = false;
        }
    } else {
        // Only the first failure of a run is logged, so a scan that fails at every interval does
        // not flood the log. The message is still updated each time.
        if (!scanHasFailed_) {
            DiagnosticLogger::shared().logError(DiagnosticEvent::connectionScanFailed,
                                                QStringLiteral("device_scan"), failure);
            scanHasFailed_ = true;
        }
        setErrorMessage(errorDescription(failure));
    }
    setScanning(false);
}

void ConnectionViewModel::refresh() {
    // The coroutine captures a QPointer rather than `this`, so a refresh that outlives the view
    // model does nothing.
    spawn([self = QPointer<ConnectionViewModel>(this)]() -> Task<void> {
        if (self) {
            co_await self->refreshDevices();
        }
    });
}

void ConnectionViewModel::selectMethod(ConnectionMethod method) {
    if (selectedMethod_ != method) {
        selectedMethod_ = method;
        emit selectedMethodChanged();
    }
    // Choosing a method, even the current one, clears the error. Choosing USB also rescans at
    // once.
    setErrorMessage(std::nullopt);
    if (method == ConnectionMethod::usb) {
        refresh();
    }
}

void ConnectionViewModel::selectMethod(const QString& method) {
    // A string that matches no method changes nothing.
    for (const ConnectionMethod candidate : allConnectionMethods()) {
        if (rawValue(candidate) == method) {
            selectMethod(candidate);
        }
    }
}

void ConnectionViewModel::addWiFiDevice() {
    const QString host = ipAddress_.trimmed();
    // One Wi-Fi action at a time: a pairing ends with the same connect.
    if (host.isEmpty() || port_.isEmpty() || isConnecting_ || isPairing_) {
        return;
    }
    // Host and port are passed by value, so later edits of the fields do not affect the running
    // connect.
    spawn(connectWiFi(host, port_));
}

Task<void> ConnectionViewModel::connectWiFi(QString host, QString port) {
    QPointer<ConnectionViewModel> self(this);
    DiagnosticLogger::shared().log(DiagnosticEvent::connectionWifiStarted);
    setConnecting(true);
    std::exception_ptr failure;
    AndroidDevice added;
    try {
        added = co_await repository_.connect(host, port);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!failure) {
        // The added device replaces a listed one with the same id or is appended.
        addConnectedDevice(added);
        setErrorMessage(std::nullopt);
        DiagnosticLogger::shared().log(DiagnosticEvent::connectionWifiCompleted,
                                       {{QStringLiteral("model"), added.name}});
        statistics_.track(AnalyticsEvent::wifiDeviceAdded());
    } else {
        DiagnosticLogger::shared().logError(DiagnosticEvent::connectionWifiFailed,
                                            QStringLiteral("wifi_connect"), failure);
        setErrorMessage(errorDescription(failure));
    }
    // Reached in both outcomes; only a destroyed view model returns earlier.
    setConnecting(false);
}

void ConnectionViewModel::addConnectedDevice(const AndroidDevice& added) {
    QList<AndroidDevice> devices = discoveredDevices_;
    const auto sameID = [&added](const AndroidDevice& device) { return device.id == added.id; };
    // Matching by id keeps a device already listed in its place while its details are updated.
    if (auto found = std::find_if(devices.begin(), devices.end(), sameID); found != devices.end()) {
        *found = added;
    } else {
        devices.append(added);
    }
    setDiscoveredDevices(std::move(devices));
}

void ConnectionViewModel::pairAndAddDevice() {
    // Trimmed like the address, since a port or code copied from elsewhere often brings a
    // blank along; what remains is checked by the repository.
    const QString host = ipAddress_.trimmed();
    const QString pairingPort = pairingPort_.trimmed();
    const QString code = pairingCode_.trimmed();
    const QString port = port_.trimmed();
    if (host.isEmpty() || pairingPort.isEmpty() || code.isEmpty() || port.isEmpty() || isPairing_ ||
        isConnecting_) {
        return;
    }
    spawn(pairAndConnect(host, pairingPort, code, port));
}

Task<void> ConnectionViewModel::pairAndConnect(QString host, QString pairingPort, QString code,
                                               QString port) {
    QPointer<ConnectionViewModel> self(this);
    // Neither the address nor the code goes into the log.
    DiagnosticLogger::shared().log(DiagnosticEvent::connectionPairingStarted);
    setPairing(true);
    std::exception_ptr failure;
    try {
        co_await repository_.pair(host, pairingPort, code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        DiagnosticLogger::shared().logError(DiagnosticEvent::connectionPairingFailed,
                                            QStringLiteral("wifi_pair"), failure);
        setErrorMessage(errorDescription(failure));
        // Set after setErrorMessage, which clears the mark, so the pairing error survives later
        // scans.
        errorOutlivesScans_ = true;
        // On failure, pairing ends here. On success, it stays set through the connect that
        // follows, which keeps other Wi-Fi actions out.
        setPairing(false);
        co_return;
    }
    DiagnosticLogger::shared().log(DiagnosticEvent::connectionPairingCompleted);
    // The phone takes a code once; a new pairing needs a new one.
    setPairingCode(QString());
    // connectWiFi reports its own failure. Pairing is reset only afterwards, and only if the view
    // model still exists.
    co_await connectWiFi(host, port);
    if (self) {
        setPairing(false);
    }
}

void ConnectionViewModel::switchDeviceToWiFi(const AndroidDevice& device) {
    if (device.connectionMethod != ConnectionMethod::usb ||
        device.state != AndroidDevice::State::connected || !switchingDeviceID_.isEmpty()) {
        return;
    }
    spawn(switchToWiFi(device));
}

void ConnectionViewModel::switchDeviceToWiFiAt(int index) {
    // Out-of-range indexes are ignored.
    if (index >= 0 && index < discoveredDevices_.size()) {
        switchDeviceToWiFi(discoveredDevices_.at(index));
    }
}

Task<void> ConnectionViewModel::switchToWiFi(AndroidDevice device) {
    QPointer<ConnectionViewModel> self(this);
    DiagnosticLogger::shared().log(DiagnosticEvent::connectionWifiSwitchStarted);
    setSwitchingDeviceID(device.id);
    std::exception_ptr failure;
    AndroidDevice added;
    try {
        added = co_await repository_.switchToWiFi(device, QLatin1String(switchedWiFiPort));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (!failure) {
        addConnectedDevice(added);
        setErrorMessage(std::nullopt);
        DiagnosticLogger::shared().log(DiagnosticEvent::connectionWifiSwitchCompleted);
        statistics_.track(AnalyticsEvent::wifiDeviceAdded());
    } else {
        DiagnosticLogger::shared().logError(DiagnosticEvent::connectionWifiSwitchFailed,
                                            QStringLiteral("wifi_switch"), failure);
        setErrorMessage(errorDescription(failure));
        // Set after setErrorMessage, which clears the mark, so the switch error survives later
        // scans.
        errorOutlivesScans_ = true;
    }
    // Cleared in both outcomes so that another switch can start.
    setSwitchingDeviceID(QString());
}

void ConnectionViewModel::selectDevice(const AndroidDevice& device) {
    // A device in any other state cannot be chosen.
    if (device.state != AndroidDevice::State::connected) {
        return;
    }
    DiagnosticLogger::shared().log(DiagnosticEvent::connectionDeviceSelected,
                                   {{QStringLiteral("method"), rawValue(device.connectionMethod)},
                                    {QStringLiteral("model"), device.name}});
    connectedDevice_ = device;
    emit connectedDeviceChanged();
    // Choosing a device stops the monitor; refreshDevices would skip its scans anyway while a
    // device is set.
    if (monitorTask_) {
        monitorTask_->cancel();
        monitorTask_.reset();
    }
}

void ConnectionViewModel::selectDeviceAt(int index) {
    if (index >= 0 && index < discoveredDevices_.size()) {
        selectDevice(discoveredDevices_.at(index));
    }
}

// Clears the device, the list and the error, then restarts the monitor that selectDevice stopped.
// With no device set, its scans run again.
void ConnectionViewModel::resetAfterDisconnect() {
    if (connectedDevice_) {
        connectedDevice_.reset();
        emit connectedDeviceChanged();
    }
    setDiscoveredDevices({});
    setErrorMessage(std::nullopt);
    startMonitoring();
}
