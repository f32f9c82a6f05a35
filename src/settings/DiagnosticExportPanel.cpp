/*
 * Shows a non-modal-loop save dialog and suspends the coroutine until the dialog finishes. Each
 * call waits under its own id in answers_, and the dialog's finished signal resumes that id with
 * the chosen path or an empty text.
 */
#include "settings/DiagnosticExportPanel.h"

#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QStandardPaths>
#include <QUuid>
#include <QWindow>

#include <memory>

Task<QString> DiagnosticExportPanel::chooseDestination(QString suggestedFileName) {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Owned by this frame, so a cancelled export closes its dialog.
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setObjectName(QStringLiteral("diagnosticExportDialog"));
    // A home without a documents folder gets the report in the home folder itself.
    dialog->setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    dialog->selectFile(suggestedFileName);
    dialog->setWindowModality(Qt::ApplicationModal);
    if (QWindow* window = QGuiApplication::focusWindow()) {
        // winId creates the native window, so that windowHandle is not null when the transient
        // parent is set.
        dialog->winId();
        dialog->windowHandle()->setTransientParent(window);
    }

    // A fresh id for each call keeps dialogs that are open at the same time from resuming each
    // other's waits.
    const QUuid id = QUuid::createUuid();
    connect(dialog.get(), &QDialog::finished, this, [this, id, dialog = dialog.get()](int result) {
        const QStringList files = dialog->selectedFiles();
        // The path is empty when the dialog is rejected or no file was selected.
        answers_.resume(id, result == QDialog::Accepted && !files.isEmpty() ? files.constFirst()
                                                                            : QString());
    });
    dialog->show();
    co_return co_await answers_.wait(id);
}
