/*
 * Turns a finished adb run into success or a DeviceRepositoryError. checkStatus rejects a non-zero
 * exit, using commandFailureMessage's text. wholeAnswer also requires the end-marker line at the
 * tail of standard output and returns everything before it.
 */
#include "device/commands/CommandStatus.h"

#include "device/commands/DeviceCommands.h"
#include "device/commands/TextDecoding.h"
#include "device/model/DeviceRepositoryError.h"
#include "platform/StrictUTF8.h"

QString commandFailureMessage(const ADBCommandResult& result) {
    if (const auto error = decodeStrictUTF8(result.errorData); error && !error->isEmpty()) {
        return *error;
    }
    return decodeStrictUTF8(result.outputData).value_or(QString());
}

void checkStatus(const ADBCommandResult& result) {
    if (result.status != 0) {
        throw DeviceRepositoryError::commandFailedWithOutput(commandFailureMessage(result),
                                                             result.arguments);
    }
}

QByteArray wholeAnswer(const ADBCommandResult& result) {
    checkStatus(result);
    // The marker is afm-end plus the newline echo writes. For example, output "data\nafm-end\n"
    // returns "data\n".
    const QByteArray marker = DeviceCommands::endMarker().toUtf8() + '\n';
    const QByteArray& output = result.outputData;
    if (!output.endsWith(marker)) {
        // What did arrive on standard output is the cut answer itself, not a reason.
        const QString words = decodeStrictUTF8(result.errorData).value_or(QString()).trimmed();
        // With nothing on standard error, the cut answer is reported as a lost connection.
        if (words.isEmpty()) {
            throw DeviceRepositoryError::commandFailed(
                DeviceRepositoryError::Reason::connectionLost);
        }
        throw DeviceRepositoryError::commandFailedWithOutput(words, result.arguments);
    }
    return output.left(output.size() - marker.size());
}
