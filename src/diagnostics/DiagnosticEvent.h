// Every event the diagnostic log writes, declared once: code names an event by its case, and
// the log writes the one name that goes with it ("transfer.failed").
#pragma once

#include <QString>

enum class DiagnosticEvent {
    adbCommandFailed,
    adbCommandIssue,
    applicationLaunched,
    browserFailed,
    browserLoaded,
    browserLocationMissing,
    browserPathEntered,
    browserSearchFailed,
    browserSearchFinished,
    connectionDeviceSelected,
    connectionPairingCompleted,
    connectionPairingFailed,
    connectionPairingStarted,
    connectionScanFailed,
    connectionScanRecovered,
    connectionWifiCompleted,
    connectionWifiFailed,
    connectionWifiStarted,
    connectionWifiSwitchCompleted,
    connectionWifiSwitchFailed,
    connectionWifiSwitchStarted,
    deviceAttached,
    deviceConnectionChanged,
    deviceConnectionCheckFailed,
    deviceDisconnectRequested,
    deviceInfo,
    diagnosticsExportFailed,
    diagnosticsExported,
    fileOperationCompleted,
    fileOperationFailed,
    legacyAppKept,
    legacyAppTrashFailed,
    legacyAppTrashed,
    searchFailed,
    searchFinished,
    sessionStarted,
    transferCancelRequested,
    transferCancelled,
    transferFailed,
    transferFinished,
    transferResumeRequested,
    transferStarted,
    transferWaitingForConnection,
    updateCheckFailed,
    updateChecked,
};

// The event's name in the log: lower_snake_case words joined by dots.
QString diagnosticEventName(DiagnosticEvent event);
