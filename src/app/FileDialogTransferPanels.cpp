#include "app/FileDialogTransferPanels.h"

#include <QFileDialog>
#include <QUuid>
#include <QWindow>

#include <memory>

FileDialogTransferPanels::FileDialogTransferPanels(QWindow* window)
    : QObject(window), window_(window) {}

Task<QList<QUrl>> FileDialogTransferPanels::chooseItemsToUpload() {
    // Owned by this frame, so a cancelled choice closes its dialog.
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setFileMode(QFileDialog::ExistingFiles);
    const bool confirmed = co_await present(*dialog);
    co_return confirmed ? dialog->selectedUrls() : QList<QUrl>();
}

Task<std::optional<QUrl>> FileDialogTransferPanels::chooseDownloadFolder() {
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    const bool confirmed = co_await present(*dialog);
    const QList<QUrl> folders = dialog->selectedUrls();
    if (!confirmed || folders.isEmpty()) {
        co_return std::nullopt;
    }
    co_return folders.constFirst();
}

Task<bool> FileDialogTransferPanels::present(QFileDialog& dialog) {
    const QUuid id = QUuid::createUuid();
    const auto answer = [this, id](int result) {
        answers_.resume(id, result == QDialog::Accepted);
    };
    connect(&dialog, &QDialog::finished, this, answer);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (window_) {
        dialog.winId();
        dialog.windowHandle()->setTransientParent(window_);
    }
    dialog.show();
    co_return co_await answers_.wait(id);
}
