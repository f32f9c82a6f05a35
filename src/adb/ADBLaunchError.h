// The runner could not start adb: the bundle has no executable adb, or the system refused to
// start it. The layers above translate it into their own errors.
#pragma once

#include "async/ProcessLaunchError.h"
#include "diagnostics/DiagnosableError.h"

class ADBLaunchError : public ProcessLaunchError, public DiagnosableError {
public:
    enum class Reason { executableMissing, launchRefused };

    static ADBLaunchError executableMissing();
    static ADBLaunchError launchRefused(const ProcessLaunchError& refusal);

    Reason reason() const { return reason_; }

    // The bundled adb is unavailable, for either reason: the user can do the same about both.
    QString description() const override;
    // adb_not_found without an executable; the system's reason for a refused start.
    QString diagnosticCategory() const override;

private:
    ADBLaunchError(Reason reason, std::error_code code, const std::string& description);

    Reason reason_;
};
