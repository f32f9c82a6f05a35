#include "app/FileDialogTransferPanels.h"

#include "platform/Preferences.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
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

const QString uploadFolderKey = QStringLiteral("lastUploadDialogFolder");
const QString downloadFolderKey = QStringLiteral("lastDownloadDialogFolder");

// The folder a panel last ended in, while it still exists; otherwise `fallback`, and the home
// folder where that is missing too.
QString startFolder(const QString& key, const QString& fallback) {
    const QString remembered = Preferences::standard().text(key).value_or(QString());
    for (const QString& folder : {remembered, fallback}) {
        if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
            return folder;
        }
    }
    return QDir::homePath();
}

} // namespace

FileDialogTransferPanels::FileDialogTransferPanels(QWindow* window)
    : QObject(window), window_(window) {}

Task<QList<QUrl>> FileDialogTransferPanels::chooseItemsToUpload() {
    // Owned by this frame, so a cancelled choice closes its dialog.
    auto dialog = std::make_unique<FilesAndFoldersDialog>();
    dialog->setDirectory(startFolder(uploadFolderKey, QDir::homePath()));
    const bool confirmed = co_await present(*dialog);
    if (!confirmed) {
        co_return QList<QUrl>();
    }
    Preferences::standard().setText(uploadFolderKey, dialog->directory().absolutePath());
    co_return dialog->chosenItems();
}

Task<std::optional<QUrl>> FileDialogTransferPanels::chooseDownloadFolder() {
    // Native where the desktop offers a folder chooser (a portal, KDE, GTK); Qt's own otherwise.
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setDirectory(startFolder(
        downloadFolderKey, QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)));
    const bool confirmed = co_await present(*dialog);
    const QList<QUrl> folders = dialog->selectedUrls();
    if (!confirmed || folders.isEmpty()) {
        co_return std::nullopt;
    }
    if (folders.constFirst().isLocalFile()) {
        Preferences::standard().setText(downloadFolderKey, folders.constFirst().toLocalFile());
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
