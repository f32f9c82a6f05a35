#include "adb/ADBRunLimitError.h"

const char* ADBRunLimitError::what() const noexcept {
    return reason_ == Reason::outputTooLarge ? "ADBRunLimitError.outputTooLarge"
                                             : "ADBRunLimitError.timedOut";
}

QString ADBRunLimitError::diagnosticCategory() const {
    return reason_ == Reason::outputTooLarge ? QStringLiteral("output_too_large")
                                             : QStringLiteral("timeout");
}
