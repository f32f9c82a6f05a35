#include "adb/ADBServerError.h"

const char* ADBServerError::what() const noexcept {
    return reason_ == Reason::outdated ? "ADBServerError.outdated" : "ADBServerError.portTaken";
}

QString ADBServerError::diagnosticCategory() const {
    return reason_ == Reason::outdated ? QStringLiteral("adb_server_outdated")
                                       : QStringLiteral("adb_port_taken");
}
