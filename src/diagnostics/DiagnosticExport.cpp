/*
 * Turns export results into user-facing text: a file name stamped with the local time and, for
 * each outcome, a message in the current interface language. A cancelled export gets an empty
 * message.
 */
#include "diagnostics/DiagnosticExport.h"

#include "interface/AppLanguageManager.h"

QString suggestedExportFileName(const QDateTime& time) {
    // Local time rather than UTC, so the name matches the user's own clock.
    return QStringLiteral("Pavrel-Diagnostics-%1.log")
        .arg(time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd-HHmmss")));
}

QString diagnosticExportMessage(DiagnosticExportOutcome outcome) {
    switch (outcome) {
    case DiagnosticExportOutcome::saved:
        return localizedText(QStringLiteral("Диагностический отчёт сохранён."),
                             QStringLiteral("Diagnostic report saved."));
    case DiagnosticExportOutcome::failed:
        return localizedText(QStringLiteral("Не удалось сохранить диагностический отчёт."),
                             QStringLiteral("Could not save the diagnostic report."));
    case DiagnosticExportOutcome::cancelled:
        return {};
    }
    // Reached only for a value outside the enum's cases.
    return {};
}
