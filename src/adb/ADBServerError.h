// The adb server on adb's port is not one the bundled adb can work with, and stopping it did
// not help. The layers above translate it into their own errors.
#pragma once

#include "diagnostics/DiagnosableError.h"

#include <exception>

class ADBServerError : public std::exception, public DiagnosableError {
public:
    enum class Reason {
        // An older adb keeps answering after it was stopped: another program restarts it.
        outdated,
        // Something that is not adb holds the port.
        portTaken,
    };

    explicit ADBServerError(Reason reason) : reason_(reason) {}

    Reason reason() const { return reason_; }
    const char* what() const noexcept override;
    // What the user can do about the program that holds the port.
    QString description() const override;
    QString diagnosticCategory() const override;

private:
    Reason reason_;
};
