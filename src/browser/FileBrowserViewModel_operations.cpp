// New folder, rename and delete, and the guard that refuses them without a connected device.
#include "browser/FileBrowserViewModel.h"

#include "browser/BrowserPaths.h"
#include "device/model/DevicePath.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/model/ErrorDescription.h"
#include "device/repository/DeviceRepository.h"
#include "diagnostics/DiagnosticLogger.h"
#include "statistics/UsageStatistics.h"

#include <QTimer>

namespace {

// Spaces and tabs only: a line break typed into the name stays part of it.
QString trimmedOfBlanks(const QString& text) {
    // For example, "  a b\t" gives "a b". Separator_Space also covers no-break spaces.
    qsizetype start = 0;
    qsizetype end = text.size();
    const auto isBlank = [](QChar character) {
        return character.category() == QChar::Separator_Space || character == QLatin1Char('\t');
    };
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace

// Needs both a device and a live connection. On failure, it closes the new-folder and rename
// sheets and queues the alert, and callers stop.
bool FileBrowserViewModel::requireConnectedDevice() {
    if (device_ && isConnected_) {
        return true;
    }
    setShowingNewFolder(false);
    setShowingRename(false);
    // The alert waits for the next turn so that the closing sheets are gone when it appears.
    QTimer::singleShot(0, this, [this] { setShowingDisconnectedAlert(true); });
    return false;
}

void FileBrowserViewModel::beginNewFolder() {
    if (requireConnectedDevice()) {
        setShowingNewFolder(true);
    }
}

void FileBrowserViewModel::createFolder() {
    if (!requireConnectedDevice() || !device_) {
        return;
    }
    // A blank name is ignored, and the sheet stays open.
    if (trimmedOfBlanks(newFolderName_).isEmpty()) {
        return;
    }
    // The name goes as typed: a "/" in it creates nested folders.
    spawn(createFolderNamed(newFolderName_, currentPath_, *device_));
}

// On failure, the sheet and the typed name stay, so the user can try again. On success, the name
// is cleared, the sheet closed and the folder listed again.
Task<void> FileBrowserViewModel::createFolderNamed(QString name, QString parent,
                                                   AndroidDevice device) {
    Self self(this);
    std::exception_ptr failure;
    try {
        co_await services_.repository.createFolder(name, parent, device);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        DiagnosticLogger::shared().logError(DiagnosticEvent::fileOperationFailed,
                                            QStringLiteral("create_folder"), failure);
        setErrorMessage(errorDescription(failure));
        co_return;
    }
    DiagnosticLogger::shared().log(DiagnosticEvent::fileOperationCompleted,
                                   {{QStringLiteral("operation"), QStringLiteral("create_folder")},
                                    {QStringLiteral("location"), locationCategory(currentPath_)}});
    services_.statistics.track(AnalyticsEvent::fileOperation(AnalyticsFileOperation::createFolder));
    setNewFolderName(QString());
    setShowingNewFolder(false);
    loadFiles();
}

void FileBrowserViewModel::renameSelection() {
    const QList<DeviceFile> selected = selectedFiles();
    if (selected.size() == 1) {
        beginRename(selected.first());
    }
}

// The file becomes the only selected item and the anchor, so the inspector is refreshed for it.
void FileBrowserViewModel::beginRename(const DeviceFile& file) {
    if (!requireConnectedDevice()) {
        return;
    }
    setSelection({{file.path}, file.path});
    fileBeingRenamed_ = file;
    setRenameName(file.name);
    setShowingRename(true);
    updateSelectionSize();
    updatePhotoDetails();
}

void FileBrowserViewModel::beginRenameAt(int row) {
    if (const DeviceFile* file = fileAt(row)) {
        beginRename(*file);
    }
}

// QString::trimmed strips all whitespace, including line breaks. An invalid name shows an error
// and keeps the sheet open. An unchanged name closes it without calling the device.
void FileBrowserViewModel::commitRename() {
    if (!requireConnectedDevice() || !device_ || !fileBeingRenamed_) {
        return;
    }
    const QString name = renameName_.trimmed();
    if (!isValidName(name)) {
        setErrorMessage(
            DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::invalidName)
                .description());
        return;
    }
    if (name == fileBeingRenamed_->name) {
        setShowingRename(false);
        fileBeingRenamed_.reset();
        return;
    }
    spawn(rename(*fileBeingRenamed_, name, *device_));
}

// On failure, the sheet stays open with the name. On success, the selection is cleared and the
// folder listed again.
Task<void> FileBrowserViewModel::rename(DeviceFile file, QString newName, AndroidDevice device) {
    Self self(this);
    std::exception_ptr failure;
    try {
        co_await services_.repository.renameItem(file, newName, device);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        DiagnosticLogger::shared().logError(DiagnosticEvent::fileOperationFailed,
                                            QStringLiteral("rename"), failure);
        setErrorMessage(errorDescription(failure));
        co_return;
    }
    DiagnosticLogger::shared().log(DiagnosticEvent::fileOperationCompleted,
                                   {{QStringLiteral("operation"), QStringLiteral("rename")}});
    services_.statistics.track(AnalyticsEvent::fileOperation(AnalyticsFileOperation::rename));
    setShowingRename(false);
    fileBeingRenamed_.reset();
    clearSelection();
    loadFiles();
}

void FileBrowserViewModel::deleteSelection() {
    if (!requireConnectedDevice() || !device_) {
        return;
    }
    QList<DeviceFile> items = selectedFiles();
    // An empty selection sends nothing to the device.
    if (items.isEmpty()) {
        return;
    }
    spawn(deleteFiles(std::move(items), *device_));
}

// After a failure, the items already deleted stay deleted. The selection is kept and the listing
// is not refreshed.
Task<void> FileBrowserViewModel::deleteFiles(QList<DeviceFile> items, AndroidDevice device) {
    Self self(this);
    const QString itemCount = QString::number(items.size());
    std::exception_ptr failure;
    // One after another; the first failure stops the rest.
    for (const DeviceFile& item : items) {
        try {
            co_await services_.repository.deleteItem(item, device);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        if (failure) {
            // item_count is the number requested, not the number deleted.
            DiagnosticLogger::shared().logError(DiagnosticEvent::fileOperationFailed,
                                                QStringLiteral("delete"), failure,
                                                {{QStringLiteral("item_count"), itemCount}});
            setErrorMessage(errorDescription(failure));
            co_return;
        }
    }
    DiagnosticLogger::shared().log(DiagnosticEvent::fileOperationCompleted,
                                   {{QStringLiteral("item_count"), itemCount},
                                    {QStringLiteral("operation"), QStringLiteral("delete")}});
    services_.statistics.track(AnalyticsEvent::fileOperation(AnalyticsFileOperation::deletion));
    clearSelection();
    loadFiles();
}
