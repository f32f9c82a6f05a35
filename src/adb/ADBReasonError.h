// An adb error that is one of a few reasons and carries nothing else: each reason has its
// fixed name (what()), its diagnostic category and the words the user reads.
#pragma once

#include "diagnostics/DiagnosableError.h"
#include "platform/BilingualText.h"

#include <exception>

struct ADBReasonWords {
    const char* name;
    const char* category;
    BilingualText description;
};

class ADBReasonError : public std::exception, public DiagnosableError {
public:
    const char* what() const noexcept override { return words().name; }
    QString description() const override;
    QString diagnosticCategory() const override;

protected:
    // The words of this error's reason.
    virtual ADBReasonWords words() const = 0;
};
