#include "device/model/ErrorDescription.h"

#include "diagnostics/DiagnosableError.h"
#include "interface/AppLanguageManager.h"

QString errorDescription(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const DiagnosableError& described) {
        return described.description();
    } catch (...) {
        // Another error's what() is no sentence for the user, nor in the user's language.
        return unexplainedFailureDescription();
    }
}

QString unexplainedFailureDescription() {
    return localizedText(QStringLiteral("Операция не выполнена"),
                         QStringLiteral("The operation failed"));
}
