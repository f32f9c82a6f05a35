// A run of adb went past one of its limits (ADBRunLimits) and was ended. The layers above
// translate it into their own errors.
#pragma once

#include "adb/ADBReasonError.h"

class ADBRunLimitError : public ADBReasonError {
public:
    enum class Reason {
        // The command printed more than its limit: a phone that streams without end.
        outputTooLarge,
        // The command did not end in its time: a phone that stopped answering.
        timedOut,
    };

    explicit ADBRunLimitError(Reason reason) : reason_(reason) {}

    Reason reason() const { return reason_; }

private:
    // What the user can do about a phone that streams without end or stopped answering.
    ADBReasonWords words() const override;

    Reason reason_;
};
