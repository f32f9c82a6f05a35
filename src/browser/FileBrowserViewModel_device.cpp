// Taking over the chosen device, watching that it stays connected, the device card and the
// user's disconnect.
#include "browser/FileBrowserViewModel.h"

#include "async/CancelledError.h"
#include "browser/BrowserPaths.h"
#include "device/repository/DeviceRepository.h"
#include "diagnostics/DiagnosticLogger.h"
#include "statistics/UsageStatistics.h"

namespace {

// Log values are spelled "true" or "false".
QString booleanText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// An absent reading is logged as "unknown"; a battery level of 57 is logged as "57".
template <typename Number> QString numberOrUnknown(const std::optional<Number>& value) {
    return value ? QString::number(*value) : QStringLiteral("unknown");
}

// Compares only model, Android version, battery level and charging, so a change in free or total
// storage alone never logs the card again.
bool sameLoggedInfo(const DeviceInfo& left, const DeviceInfo& right) {
    return left.model == right.model && left.androidVersion == right.androidVersion &&
           left.batteryLevel == right.batteryLevel && left.isCharging == right.isCharging;
}

} // namespace

// The device counts as connected from the start and as last seen connected, so the first check
// that finds it connected logs no change. The path is reset to internal storage before attach()
// lists the folder.
void FileBrowserViewModel::openDevice(const AndroidDevice& device) {
    assign(device_, std::optional<AndroidDevice>(device), &FileBrowserViewModel::deviceChanged);
    assign(isConnected_, true, &FileBrowserViewModel::isConnectedChanged);
    lastObservedConnectionState_ = true;
    endSearch(SearchEnd::leaveFolder);
    setCurrentPath(internalStoragePath);
    const QString method = rawValue(device.connectionMethod);
    DiagnosticLogger::shared().log(DiagnosticEvent::deviceAttached,
                                   {{QStringLiteral("method"), method},
                                    {QStringLiteral("model"), device.name},
                                    {QStringLiteral("state"), rawValue(device.state)}});
    services_.statistics.track(AnalyticsEvent::deviceConnected(
        device.connectionMethod == ConnectionMethod::wifi ? AnalyticsConnectionMethod::wifi
                                                          : AnalyticsConnectionMethod::usb));
    spawn(attach());
    startConnectionMonitor();
}

// A failure in any of the three parts is swallowed, so the folder is still listed; self is checked
// because the view model may be gone by the time all three have answered.
Task<void> FileBrowserViewModel::attach() {
    Self self(this);
    // The sidebar, the card and the favourites are asked for together; the folder is listed
    // once all three have answered.
    auto locations = spawn(loadLocations());
    auto info = spawn(refreshDeviceInfo());
    auto favorites = spawn(refreshFavoriteAvailability());
    for (const TaskHandle<void>& part : {locations, info, favorites}) {
        try {
            co_await part;
        } catch (...) {
        }
    }
    if (self) {
        loadFiles();
    }
}

// Cancels an earlier monitor first, so only one check loop runs at a time.
void FileBrowserViewModel::startConnectionMonitor() {
    cancel(connectionMonitor_);
    connectionMonitor_ = spawn(monitorConnection(Self(this), services_.clock));
}

// Static and holding only a QPointer, so the loop ends once the view model is destroyed or has no
// device. It sleeps before each check, so the first check comes three seconds after start, and
// each check is awaited, so checks never overlap.
Task<void> FileBrowserViewModel::monitorConnection(Self self, Clock& clock) {
    while (!isCurrentTaskCancelled()) {
        co_await clock.sleep(connectionCheckInterval);
        if (!self || !self->device_) {
            co_return;
        }
        co_await self->checkConnection(*self->device_);
    }
}

// A failed device listing counts as disconnected; a cancelled one, or one that ends after the view
// model is gone, changes nothing.
Task<void> FileBrowserViewModel::checkConnection(AndroidDevice device) {
    Self self(this);
    QList<AndroidDevice> listed;
    std::exception_ptr failure;
    try {
        listed = co_await services_.repository.devices();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || isCancellation(failure)) {
        co_return;
    }
    if (failure) {
        assign(isConnected_, false, &FileBrowserViewModel::isConnectedChanged);
        // No earlier observation counts as connected, so two failing checks in a row log the error
        // only once.
        if (lastObservedConnectionState_.value_or(true)) {
            DiagnosticLogger::shared().logError(DiagnosticEvent::deviceConnectionCheckFailed,
                                                QStringLiteral("connection_monitor"), failure);
            lastObservedConnectionState_ = false;
        }
        co_return;
    }
    // Connected only when the same device id is listed in the connected state; any other state, or
    // no entry at all, counts as disconnected.
    const bool connected =
        std::any_of(listed.begin(), listed.end(), [&](const AndroidDevice& entry) {
            return entry.id == device.id && entry.state == AndroidDevice::State::connected;
        });
    assign(isConnected_, connected, &FileBrowserViewModel::isConnectedChanged);
    // An unset last state differs from both values, so the first successful check logs.
    if (lastObservedConnectionState_ != connected) {
        DiagnosticLogger::shared().log(
            DiagnosticEvent::deviceConnectionChanged,
            {{QStringLiteral("connected"), booleanText(connected)},
             {QStringLiteral("method"), rawValue(device.connectionMethod)}});
        lastObservedConnectionState_ = connected;
    }
    // The device card is refreshed on every check that finds the device connected.
    if (connected) {
        co_await refreshDeviceInfo();
    }
}

// Without a device the card is left as it is.
Task<void> FileBrowserViewModel::refreshDeviceInfo() {
    if (!device_) {
        co_return;
    }
    Self self(this);
    DeviceInfo info;
    try {
        info = co_await services_.repository.fetchDeviceInfo(*device_);
    } catch (...) {
        // The card keeps what it showed; a cancellation ends the caller at its next wait.
        co_return;
    }
    if (!self) {
        co_return;
    }
    // assign emits deviceInfoChanged only when the fetched info differs from what the card shows.
    assign(deviceInfo_, std::optional<DeviceInfo>(info), &FileBrowserViewModel::deviceInfoChanged);
    // Storage moves all the time; only what identifies the device and its battery is logged.
    if (lastLoggedDeviceInfo_ && sameLoggedInfo(*lastLoggedDeviceInfo_, info)) {
        co_return;
    }
    DiagnosticLogger::shared().log(
        DiagnosticEvent::deviceInfo,
        {{QStringLiteral("android"), info.androidVersion},
         {QStringLiteral("battery_percent"), numberOrUnknown(info.batteryLevel)},
         {QStringLiteral("charging"), booleanText(info.isCharging)},
         {QStringLiteral("free_bytes"), numberOrUnknown(info.freeStorage)},
         {QStringLiteral("model"), info.model},
         {QStringLiteral("total_bytes"), numberOrUnknown(info.totalStorage)}});
    lastLoggedDeviceInfo_ = info;
}

// The monitor is cancelled first, so a check running in the meantime cannot set isConnected again;
// the search and any transfer are ended before the route is told through onDisconnect.
void FileBrowserViewModel::disconnect() {
    if (!device_) {
        return;
    }
    DiagnosticLogger::shared().log(
        DiagnosticEvent::deviceDisconnectRequested,
        {{QStringLiteral("method"), rawValue(device_->connectionMethod)}});
    cancel(connectionMonitor_);
    endSearch(SearchEnd::leaveFolder);
    cancelTransfer();
    assign(isConnected_, false, &FileBrowserViewModel::isConnectedChanged);
    if (onDisconnect) {
        onDisconnect();
    }
    // Drops a Wi-Fi connection; nobody waits for it.
    spawn(services_.repository.disconnect(*device_));
}
