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
    };

    // The reason adb's own words give ("error: device unauthorized." → unauthorized).
    static Reason reasonOfADBOutput(const QString& output);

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
    // The payload of connectionFailed and commandFailed; empty for the other cases.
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
