// An error that can reach the user: it describes itself in both interface languages, computed
// when read, and names its safe words for the diagnostic log, so that neither the views nor
// the log need to know the layer that threw it.
#pragma once

#include "diagnostics/DiagnosticLine.h"

#include <QString>

class DiagnosableError {
public:
    virtual ~DiagnosableError() = default;

    // What the user reads, in the interface language of the moment it is read: computed from
    // the error's reason and plain data (a file name, adb's own words), never a sentence
    // stored when the error was thrown.
    virtual QString description() const = 0;
    // A fixed lower_snake_case word ("device_unauthorized"); never a path or a message.
    virtual QString diagnosticCategory() const = 0;
    // Numbers worth logging with the failure (byte counts of a storage shortfall).
    virtual DiagnosticFields diagnosticFields() const { return {}; }
};
