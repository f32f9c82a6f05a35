// The error of every device operation. It carries a reason code, set where the failure is
// recognised, and plain data: adb's or the phone's own words, or the name of an item. Its
// description is computed from them when read, in the interface language of that moment.
#pragma once

#include "diagnostics/DiagnosableError.h"

#include <QString>
#include <QStringList>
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
        // A copy whose size differs from its source's, or whose size cannot be checked.
        incompleteTransfer,
        // A drag-out asked for a copy while another transfer runs.
        transferInProgress,
        // A new name that is empty, "." or "..", or holds a "/".
        invalidName,
        // The phone refused to create an item where another one stands.
        itemExists,
        // A folder to copy that is no longer a folder on the device; names the item.
        notAFolder,
        // A device before Android 7: without the shell protocol nothing it answers is reliable.
        unsupportedAndroid,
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

    // The reason adb's own words give ("error: device unauthorized." → unauthorized), read
    // without the names and addresses among the run's `arguments`.
    static Reason reasonOfADBOutput(const QString& output, const QStringList& arguments = {});
    // The reason of a failed `adb pair`, whose words mean something else than elsewhere: a
    // protocol fault (or no words at all) is the phone's refusal, a timeout an unreachable
    // phone.
    static Reason reasonOfPairingOutput(const QString& output, const QStringList& arguments = {});

    // A failure the app recognised itself, or one whose reason adb's `output` gave: the output
    // is shown only for reasons the app has no words of its own for.
    static DeviceRepositoryError connectionFailed(Reason reason, const QString& output = {});
    static DeviceRepositoryError commandFailed(Reason reason, const QString& output = {});
    // A failure about one item, whose name the description shows.
    static DeviceRepositoryError commandFailedOnItem(Reason reason, const QString& itemName);
    // These two take their reason from `output`, adb's or the phone's own words. The names and
    // addresses among the run's `arguments` are left out of that reading, so that a file
    // called "invalid port.txt" does not turn into an address error.
    static DeviceRepositoryError connectionFailedWithOutput(const QString& output,
                                                            const QStringList& arguments = {});
    static DeviceRepositoryError commandFailedWithOutput(const QString& output,
                                                         const QStringList& arguments = {});
    static DeviceRepositoryError insufficientDeviceStorage(qint64 required, qint64 available);
    static DeviceRepositoryError insufficientMacStorage(qint64 required, qint64 available);
    static DeviceRepositoryError adbNotFound();
    static DeviceRepositoryError noDevice();
    static DeviceRepositoryError itemAlreadyExists();

    Case errorCase() const { return case_; }
    // The reason of connectionFailed and commandFailed; other for the other cases.
    Reason reason() const { return reason_; }
    // adb's or the phone's words for connectionFailed and commandFailed, as they came; empty
    // for the other cases and for failures the app recognised itself.
    const QString& message() const { return message_; }
    // The item a failure is about (notAFolder); empty for the others.
    const QString& itemName() const { return itemName_; }
    // The payload of the two storage cases; 0 for the other cases.
    qint64 required() const { return required_; }
    qint64 available() const { return available_; }

    QString description() const override;
    // The case name only: messages may carry paths, and what() ends up in logs.
    const char* what() const noexcept override;

    // Derived from the case and the reason, never from the message.
    QString diagnosticCategory() const override;
    // required_bytes and available_bytes of the two storage cases.
    DiagnosticFields diagnosticFields() const override;

    bool operator==(const DeviceRepositoryError& other) const;

private:
    DeviceRepositoryError(Case errorCase, Reason reason, QString message = {}, qint64 required = 0,
                          qint64 available = 0);

    Case case_;
    Reason reason_;
    QString message_;
    QString itemName_;
    qint64 required_;
    qint64 available_;
};
