// The one rule for a finished adb run whose exit status matters: anything but 0 fails the
// operation with the tool's own words.
#pragma once

#include "adb/ADBCommandResult.h"

#include <QString>

// Standard error when it has text, else standard output, else empty; untrimmed.
QString commandFailureMessage(const ADBCommandResult& result);

// Throws DeviceRepositoryError::commandFailed for a non-zero exit status, with the reason the
// tool's words give.
void checkStatus(const ADBCommandResult& result);

// The answer of a command run with the end marker, without the marker. A non-zero status fails
// as in checkStatus; an answer without the marker was cut off and fails too.
QByteArray wholeAnswer(const ADBCommandResult& result);
