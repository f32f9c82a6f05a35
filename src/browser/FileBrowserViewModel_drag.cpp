// Items dragged out of the window: every promised file of one drag joins a single download
// transfer with one name question, copied one at a time in the order they reach their turn.
#include "browser/FileBrowserViewModel.h"

#include "async/CancelledError.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/model/ErrorDescription.h"
#include "device/repository/DeviceRepository.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Builds the error that refuses a drag while another transfer or question holds the transfer
// sheet. refuseWhileBusy both shows its description and throws it.
DeviceRepositoryError busyError() {
    return DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::transferInProgress);
}

QUrl fileInFolder(const QUrl& folder, const QString& name) {
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

} // namespace

// Called once for each promised file of a drag. Every call with the same sessionID shares one
// session, and `files` is the drag's whole list. Each call resolves the name question, measures
// and checks space only while no session exists, picks the target, opens the session if needed,
// then spawns and awaits this file's copy.
Task<void> FileBrowserViewModel::download(DeviceFile file, QUrl url, QUuid sessionID,
                                          QList<DeviceFile> files) {
    // `self` is tested after every suspension. When it tests false, the call throws CancelledError
    // instead of touching members.
    Self self(this);
    if (!requireConnectedDevice() || !device_) {
        throw DeviceRepositoryError::noDevice();
    }
    // The device is copied, so every later await uses the device as it was when the call began.
    const AndroidDevice device = *device_;
    if (dragSessions_.isCancelled(sessionID)) {
        throw CancelledError();
    }
    const QUrl folder = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    const DragConflictResolution answer =
        co_await resolveDragConflictIfNeeded(sessionID, files, folder);
    if (!self) {
        throw CancelledError();
    }
    // Only a call made before the session exists measures the whole drag. If the measurement
    // throws, the space check is skipped rather than the drag refused. If space runs short, the
    // session is cancelled, so later calls for it throw at the isCancelled check.
    if (!dragSessions_.current()) {
        std::optional<qint64> total;
        try {
            total = co_await services_.repository.totalSize(files, device);
        } catch (...) {
        }
        if (!self) {
            throw CancelledError();
        }
        if (total) {
            try {
                ensureComputerSpace(*total, folder);
            } catch (...) {
                dragSessions_.cancel(sessionID);
                setErrorMessage(errorDescription(std::current_exception()));
                throw;
            }
        }
    }
    // replaceAll writes under the file's own name. Otherwise, a stored other name for this path is
    // used, and with neither the URL is taken as given.
    QUrl target = url;
    if (answer == DragConflictResolution::replaceAll) {
        target = fileInFolder(folder, file.name);
    } else if (const std::optional<QString> name = dragSessions_.otherName(sessionID, file.path)) {
        target = fileInFolder(folder, *name);
    }
    // This is a reference into dragSessions_, so assigning to it opens the session in place.
    std::optional<DragTransferSession>& current = dragSessions_.current();
    if (!current) {
        if (transferState()) {
            refuseWhileBusy();
        }
        // The size list follows `files` by index. Directories get nullopt, so copyDragItem
        // measures them when their turn nears.
        DragTransferSession session{sessionID, files, {}, {}, {}, {}};
        for (const DeviceFile& item : files) {
            session.sizes.append(item.isDirectory ? std::nullopt : item.size);
        }
        current = std::move(session);
        transferSheet_.start(FileTransferState::Direction::download, int(files.size()));
        transferSheet_.beginCopying();
    }
    // A session already held by a different drag refuses this one.
    if (!dragSessions_.isCurrent(sessionID)) {
        refuseWhileBusy();
    }
    TaskHandle<void> copy = spawn(copyDragItem(sessionID, file, target, device));
    // The task is recorded under the file's path, so failDragItem can tell whether other copies
    // are still running.
    current->tasks.insert(file.path, copy);
    std::exception_ptr failure;
    // The failure is caught and kept, so the bookkeeping below runs before it is rethrown.
    try {
        co_await copy;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        throw CancelledError();
    }
    // The session may have ended while the copy ran (for example, another item failed), so removal
    // happens only while it is still current.
    if (dragSessions_.isCurrent(sessionID)) {
        dragSessions_.current()->tasks.remove(file.path);
    }
    if (!failure) {
        completeDragItem(sessionID, file.path);
        co_return;
    }
    // Cancellation errors show no message. They come from failDragItem cancelling the session or
    // from the user.
    failDragItem(sessionID);
    if (!isCancellation(failure)) {
        setErrorMessage(errorDescription(failure));
    }
    std::rethrow_exception(failure);
}

void FileBrowserViewModel::refuseWhileBusy() {
    setErrorMessage(busyError().description());
    throw busyError();
}

// The answer is stored per session, so only the first item of a drag can ask. Later items reuse
// the stored answer. With no conflicts in the folder, the provided names are used.
Task<FileBrowserViewModel::DragConflictResolution>
FileBrowserViewModel::resolveDragConflictIfNeeded(QUuid sessionID, QList<DeviceFile> files,
                                                  QUrl folder) {
    if (const std::optional<DragConflictResolution> answer = dragSessions_.answer(sessionID)) {
        co_return *answer;
    }
    const QStringList conflicts = downloadConflicts(files, folder);
    if (conflicts.isEmpty()) {
        co_return DragConflictResolution::useProvidedNames;
    }
    // Other names are computed once for the whole list against the names already in the folder.
    if (!dragSessions_.hasOtherNames(sessionID)) {
        QHash<QString, QString> names;
        for (const DownloadItem& item : makeDownloadItems(files, existingNames(folder), true)) {
            names.insert(item.file.path, item.name);
        }
        dragSessions_.setOtherNames(sessionID, names);
    }
    // A question already open for another drag refuses this one.
    if (transferConflictState() && transferSheet_.questionedDrag() != sessionID) {
        refuseWhileBusy();
    }
    // Only a caller arriving while no question is open shows it. Later items of the same drag pass
    // the check above and wait on the same answer.
    auto answer = dragSessions_.waitForAnswer(sessionID);
    if (!transferConflictState()) {
        transferSheet_.ask(PendingDrag{sessionID}, conflicts);
        // The user is in the drop target; the question is ours.
        emit activationRequested();
    }
    co_return co_await std::move(answer);
}

Task<void> FileBrowserViewModel::copyDragItem(QUuid sessionID, DeviceFile file, QUrl target,
                                              AndroidDevice device) {
    Self self(this);
    // Captures by reference, so each call re-reads `self` and the current session.
    const auto isOurs = [&] { return self && dragSessions_.isCurrent(sessionID); };
    if (!isOurs()) {
        throw CancelledError();
    }
    // The index is -1 when the file is not in the session list. The size is then measured but not
    // stored, and setCurrentItem receives -1.
    const int index = int(dragSessions_.current()->files.indexOf(file));
    std::optional<qint64> size =
        index >= 0 ? dragSessions_.current()->sizes.at(index) : std::nullopt;
    if (!size) {
        try {
            const QList<DeviceFile> single{file};
            size = co_await services_.repository.totalSize(single, device);
        } catch (...) {
        }
        checkCancelled();
        if (!isOurs()) {
            throw CancelledError();
        }
        if (size && index >= 0) {
            dragSessions_.current()->sizes[index] = size;
        }
    }
    // Copies run one at a time. A false result means this file's turn will not come for this
    // session.
    if (!co_await waitForDragTurn(file.path, sessionID) || !isOurs()) {
        throw CancelledError();
    }
    transferSheet_.setCurrentItem(file.name, index);
    // The handler holds its own copy of `self` and of the path, so reports arriving after the view
    // model is gone are ignored.
    TransferProgressHandler progress = [self, sessionID,
                                        path = file.path](const TransferProgress& report) {
        if (self) {
            self->updateDragProgress(sessionID, path, report.fractionCompleted,
                                     report.currentFileName);
        }
    };
    const DownloadDestination destination = DownloadDestination::item(target);
    const QString name = QFileInfo(target.toLocalFile()).fileName();
    // A failure that is not a cancellation is retried only when shouldWaitForRecovery agrees.
    // After waitForTransferRecovery succeeds, the same download starts again.
    while (true) {
        std::exception_ptr failure;
        try {
            co_await services_.repository.download(file, destination, name, device, size, progress);
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self || isCancellation(failure)) {
            std::rethrow_exception(failure);
        }
        if (!co_await shouldWaitForRecovery(failure, device)) {
            std::rethrow_exception(failure);
        }
        if (!self || !co_await waitForTransferRecovery()) {
            throw CancelledError();
        }
    }
}

Task<bool> FileBrowserViewModel::waitForDragTurn(QString path, QUuid sessionID) {
    return dragSessions_.waitForTurn(std::move(path), sessionID);
}

// Each fraction is stored per path, clamped to 0…1. The list is rebuilt in session file order,
// with 0 for files not yet reported. For example, three files at 1, 0.4 and unreported give [1,
// 0.4, 0]. Nothing happens when the session is not current or no transfer is shown.
void FileBrowserViewModel::updateDragProgress(QUuid sessionID, const QString& path, double fraction,
                                              const std::optional<QString>& fileName) {
    if (!dragSessions_.isCurrent(sessionID) || !transferState()) {
        return;
    }
    DragTransferSession& session = *dragSessions_.current();
    session.fractions.insert(path, std::clamp(fraction, 0.0, 1.0));
    QList<double> fractions;
    for (const DeviceFile& item : std::as_const(session.files)) {
        fractions.append(session.fractions.value(item.path, 0));
    }
    transferSheet_.showProgress(fileName, session.sizes, fractions);
}

// Marks the path done at full progress and advances the turns, so the next waiting copy starts.
// Once the completed count reaches the file count, the session is forgotten and the transfer ends
// as allCopied.
void FileBrowserViewModel::completeDragItem(QUuid sessionID, const QString& path) {
    if (!dragSessions_.isCurrent(sessionID)) {
        return;
    }
    DragTransferSession& session = *dragSessions_.current();
    session.fractions.insert(path, 1);
    session.completedFileIDs.insert(path);
    dragSessions_.advanceTurns(sessionID);
    updateDragProgress(sessionID, path, 1, std::nullopt);
    if (session.completedFileIDs.size() < session.files.size()) {
        return;
    }
    dragSessions_.forget(sessionID, true);
    finishTransfer(TransferEnd::allCopied);
}

// Cancels the current session. Each failing copy removes its own task before calling here, so the
// last copy to report finds the task list empty, forgets the session and ends the transfer as
// interrupted.
void FileBrowserViewModel::failDragItem(QUuid sessionID) {
    if (!dragSessions_.isCurrent(sessionID)) {
        return;
    }
    dragSessions_.cancelCurrent();
    if (!dragSessions_.current()->tasks.isEmpty()) {
        // Their cancellations end this session when the last of them reports.
        return;
    }
    dragSessions_.forget(sessionID, false);
    finishTransfer(TransferEnd::interrupted);
}
