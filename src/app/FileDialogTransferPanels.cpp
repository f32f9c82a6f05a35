#include "app/FileDialogTransferPanels.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QUuid>
#include <QWindow>

#include <algorithm>
#include <memory>

namespace {

// Qt's own dialog, whose Open takes the selected folders along with the files instead of
// entering them; a double click still enters a folder.
class FilesAndFoldersDialog : public QFileDialog {
public:
    FilesAndFoldersDialog() {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
    }

    const QList<QUrl>& chosenItems() const { return chosenItems_; }

    void accept() override {
        const QStringList paths = selectedFiles();
        const bool allExist = std::all_of(paths.begin(), paths.end(), [](const QString& path) {
            return QFileInfo::exists(path);
        });
        if (paths.isEmpty() || !allExist) {
            // Qt's own answer: a name that is not there is reported in the dialog.
            QFileDialog::accept();
            return;
        }
        chosenItems_.clear();
        for (const QString& path : paths) {
            chosenItems_.append(QUrl::fromLocalFile(path));
        }
        QDialog::accept();
    }

private:
    QList<QUrl> chosenItems_;
};

} // namespace

FileDialogTransferPanels::FileDialogTransferPanels(QWindow* window)
    : QObject(window), window_(window) {}

Task<QList<QUrl>> FileDialogTransferPanels::chooseItemsToUpload() {
    // Owned by this frame, so a cancelled choice closes its dialog.
    auto dialog = std::make_unique<FilesAndFoldersDialog>();
    const bool confirmed = co_await present(*dialog);
    co_return confirmed ? dialog->chosenItems() : QList<QUrl>();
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
