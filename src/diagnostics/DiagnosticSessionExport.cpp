/*
 * Wires the shared logger's export to a save dialog that starts in Documents with the suggested
 * name; a cancelled dialog yields an empty path, reported as cancelled.
 */
#include "diagnostics/DiagnosticSessionExport.h"

#include "diagnostics/DiagnosticLogger.h"

#include <QDir>
#include <QFileDialog>
#include <QStandardPaths>

QString askForExportDestination(const QString& suggestedFileName) {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return QFileDialog::getSaveFileName(nullptr, QString(),
                                        QDir(folder).filePath(suggestedFileName));
}

DiagnosticExportOutcome exportCurrentSession() {
    return DiagnosticLogger::shared().exportCurrentSession(&askForExportDestination);
}
