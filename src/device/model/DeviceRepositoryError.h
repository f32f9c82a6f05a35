// The error of every device operation. Its description is computed when read, so it follows
// the interface language current at that moment; its reason is a code the program reads.
#pragma once

#include "diagnostics/DiagnosableError.h"

#include <QString>
#include <QtGlobal>

#include <exception>

class DeviceRepositoryError : public std::exception, public DiagnosableError {
public:
    enum class Case {
        connectionFailed,
        commandFailed,
        insufficientDeviceStorage,
        insufficientMacStorage,
        adbNotFound,
        noDevice,
        itemAlreadyExists,
    };

    // Why a command or a connection failed, set where the failure is recognised.
    enum class Reason {
        other,
        incompleteTransfer,
        transferInProgress,
        invalidName,
        itemExists,
        noSpace,
        permissionDenied,
        unauthorized,
        deviceOffline,
        deviceNotFound,
        notFound,
        // The connection broke off before a whole answer came (no end marker).
        connectionLost,
        connectionClosed,
        connectionReset,
        brokenPipe,
        transportError,
        adbServerFailed,
        timedOut,
        // An older adb server keeps coming back on adb's port after it was stopped.
        adbServerOutdated,
        // A program that is not adb holds adb's port.
        adbPortTaken,
        // Pairing and switching to Wi-Fi, described in the app's own words: adb's say little
        // ("protocol fault" for every failed pairing).
        pairingCodeRejected,
        // adb 34 reports every refused pairing alike: a wrong code, one whose pairing window
        // on the phone has closed, and a phone that cannot be reached.
        pairingRefused,
        // Nothing answered at the pairing address and port (adb versions that say so).
        pairingUnreachable,
        invalidAddress,
        invalidPairingCode,
        noWiFiAddress,
        // Refused, unresolvable or unroutable; adb's words say which.
        hostUnreachable,
        // The phone printed more than the command can mean, or did not answer in time.
        answerTooLong,
        noAnswer,
    };

    // The reason adb's own words give ("error: device unauthorized." → unauthorized).
    static Reason reasonOfADBOutput(const QString& output);
    // The reason of a failed `adb pair`, whose words mean something else than elsewhere: a
    // protocol fault (or no words at all) is the phone's refusal, a timeout an unreachable
    // phone.
    static Reason reasonOfPairingOutput(const QString& output);

    // A failure of adb itself, described by its reason in the current language.
    static DeviceRepositoryError connectionFailed(Reason reason);
    // These two take their reason from `message`, adb's own words.
    static DeviceRepositoryError connectionFailed(const QString& message);
    static DeviceRepositoryError commandFailed(const QString& message);
    static DeviceRepositoryError connectionFailed(Reason reason, const QString& message);
    static DeviceRepositoryError commandFailed(Reason reason, const QString& message);
    static DeviceRepositoryError insufficientDeviceStorage(qint64 required, qint64 available);
    static DeviceRepositoryError insufficientMacStorage(qint64 required, qint64 available);
    static DeviceRepositoryError adbNotFound();
    static DeviceRepositoryError noDevice();
    static DeviceRepositoryError itemAlreadyExists();

    Case errorCase() const { return case_; }
    // The reason of connectionFailed and commandFailed; other for the other cases.
    Reason reason() const { return reason_; }
    // The payload of connectionFailed and commandFailed; empty for the other cases. For the
    // reasons of pairing and switching to Wi-Fi it holds adb's words, not the description.
    const QString& message() const { return message_; }
    // The payload of the two storage cases; 0 for the other cases.
    qint64 required() const { return required_; }
    qint64 available() const { return available_; }

    QString description() const;
    // The case name only: messages may carry paths, and what() ends up in logs.
    const char* what() const noexcept override;

    // Derived from the case and the reason, never from the message.
    QString diagnosticCategory() const override;
    // required_bytes and available_bytes of the two storage cases.
    DiagnosticFields diagnosticFields() const override;

    bool operator==(const DeviceRepositoryError& other) const;

private:
    DeviceRepositoryError(Case errorCase, Reason reason, QString message, qint64 required,
                          qint64 available);

    Case case_;
    Reason reason_;
    QString message_;
    qint64 required_;
    qint64 available_;
};
