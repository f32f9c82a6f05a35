// An error of a higher layer that names its own safe words for the diagnostic log, so that
// the log needs to know nothing above it.
#pragma once

#include "diagnostics/DiagnosticLine.h"

#include <QString>

class DiagnosableError {
public:
    virtual ~DiagnosableError() = default;

    // A fixed lower_snake_case word ("device_unauthorized"); never a path or a message.
    virtual QString diagnosticCategory() const = 0;
    // Numbers worth logging with the failure (byte counts of a storage shortfall).
    virtual DiagnosticFields diagnosticFields() const { return {}; }
};
