// The adb server on adb's port is not one the bundled adb can work with, and stopping it did
// not help. The layers above translate it into their own errors.
#pragma once

#include "adb/ADBReasonError.h"

class ADBServerError : public ADBReasonError {
public:
    enum class Reason {
        // An older adb keeps answering after it was stopped: another program restarts it.
        outdated,
        // Something that is not adb holds the port.
        portTaken,
    };

    explicit ADBServerError(Reason reason) : reason_(reason) {}

    Reason reason() const { return reason_; }

private:
    // What the user can do about the program that holds the port.
    ADBReasonWords words() const override;

    Reason reason_;
};
