/*
 * Builds the two launch errors. A missing executable carries the system's no-such-file code. A
 * refused start keeps the refusal's own code and message. Both give the user the same text; only
 * the diagnostic category tells them apart.
 */
#include "adb/ADBLaunchError.h"

#include "diagnostics/DiagnosticErrorCategory.h"
#include "interface/AppLanguageManager.h"

ADBLaunchError::ADBLaunchError(Reason reason, std::error_code code, const std::string& description)
    : ProcessLaunchError(code, description), reason_(reason) {}

ADBLaunchError ADBLaunchError::executableMissing() {
    return {Reason::executableMissing, std::make_error_code(std::errc::no_such_file_or_directory),
            "no executable adb in the bundle"};
}

ADBLaunchError ADBLaunchError::launchRefused(const ProcessLaunchError& refusal) {
    return {Reason::launchRefused, refusal.code(), refusal.what()};
}

QString ADBLaunchError::diagnosticCategory() const {
    if (reason_ == Reason::executableMissing) {
        return QStringLiteral("adb_not_found");
    }
    // A refused start is categorised from its system error code.
    return systemErrorCategory(code());
}

QString ADBLaunchError::description() const {
    return localizedText(QStringLiteral("Встроенный ADB недоступен."),
                         QStringLiteral("The bundled ADB is unavailable."));
}
