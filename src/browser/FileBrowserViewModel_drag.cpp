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

DeviceRepositoryError busyError() {
    return DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::transferInProgress);
}

QUrl fileInFolder(const QUrl& folder, const QString& name) {
    return QUrl::fromLocalFile(QDir(folder.toLocalFile()).filePath(name));
}

} // namespace

Task<void> FileBrowserViewModel::download(DeviceFile file, QUrl url, QUuid sessionID,
                                          QList<DeviceFile> files) {
    Self self(this);
    if (!requireConnectedDevice() || !device_) {
        throw DeviceRepositoryError::noDevice();
    }
    const AndroidDevice device = *device_;
    if (cancelledDragSessionIDs_.contains(sessionID)) {
        throw CancelledError();
    }
    const QUrl folder = url.adjusted(QUrl::RemoveFilename | QUrl::StripTrailingSlash);
    const DragConflictResolution answer =
        co_await resolveDragConflictIfNeeded(sessionID, files, folder);
    if (!self) {
        throw CancelledError();
    }
    if (!dragTransferSession_) {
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
                ensureMacSpace(*total, folder);
            } catch (...) {
                cancelledDragSessionIDs_.insert(sessionID);
                dragConflictResolutions_.remove(sessionID);
                dragAlternativeNames_.remove(sessionID);
                setErrorMessage(errorDescription(std::current_exception()));
                throw;
            }
        }
    }
    QUrl target = url;
    if (answer == DragConflictResolution::replaceAll) {
        target = fileInFolder(folder, file.name);
    } else if (const auto names = dragAlternativeNames_.find(sessionID);
               names != dragAlternativeNames_.end() && names->contains(file.path)) {
        target = fileInFolder(folder, names->value(file.path));
    }
    if (!dragTransferSession_) {
        if (transferState_) {
            refuseWhileBusy();
        }
        DragTransferSession session{sessionID, files, {}, {}, {}, {}};
        for (const DeviceFile& item : files) {
            session.sizes.append(item.isDirectory ? std::nullopt : item.size);
        }
        dragTransferSession_ = std::move(session);
        setTransferState(
            FileTransferState::started(FileTransferState::Direction::download, int(files.size())));
        beginTransferMeasurement();
    }
    if (dragTransferSession_->id != sessionID) {
        refuseWhileBusy();
    }
    TaskHandle<void> copy = spawn(copyDragItem(sessionID, file, target, device));
    dragTransferSession_->tasks.insert(file.path, copy);
    std::exception_ptr failure;
    try {
        co_await copy;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        throw CancelledError();
    }
    if (dragTransferSession_ && dragTransferSession_->id == sessionID) {
        dragTransferSession_->tasks.remove(file.path);
    }
    if (!failure) {
        completeDragItem(sessionID, file.path);
        co_return;
    }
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

Task<FileBrowserViewModel::DragConflictResolution>
FileBrowserViewModel::resolveDragConflictIfNeeded(QUuid sessionID, QList<DeviceFile> files,
                                                  QUrl folder) {
    if (const auto answer = dragConflictResolutions_.find(sessionID);
        answer != dragConflictResolutions_.end()) {
        co_return *answer;
    }
    const QStringList conflicts = downloadConflicts(files, folder);
    if (conflicts.isEmpty()) {
        co_return DragConflictResolution::useProvidedNames;
    }
    if (!dragAlternativeNames_.contains(sessionID)) {
        QHash<QString, QString> names;
        for (const DownloadItem& item : makeDownloadItems(files, existingNames(folder), true)) {
            names.insert(item.file.path, item.name);
        }
        dragAlternativeNames_.insert(sessionID, names);
    }
    const auto* pendingDrag =
        pendingTransfer_ ? std::get_if<PendingDrag>(&*pendingTransfer_) : nullptr;
    if (transferConflictState_ && !(pendingDrag && pendingDrag->sessionID == sessionID)) {
        refuseWhileBusy();
    }
    const QUuid waiter = QUuid::createUuid();
    dragConflictWaiterIDs_[sessionID].append(waiter);
    if (!transferConflictState_) {
        askAboutConflicts(PendingDrag{sessionID}, conflicts);
        // The user is in the drop target; the question is ours.
        emit activationRequested();
    }
    co_return co_await dragConflictWaiters_.wait(waiter);
}

void FileBrowserViewModel::answerDragConflict(QUuid sessionID, DragConflictResolution answer) {
    dragConflictResolutions_.insert(sessionID, answer);
    for (const QUuid& waiter : dragConflictWaiterIDs_.take(sessionID)) {
        dragConflictWaiters_.resume(waiter, answer);
    }
}

void FileBrowserViewModel::cancelDragConflict(QUuid sessionID) {
    cancelledDragSessionIDs_.insert(sessionID);
    for (const QUuid& waiter : dragConflictWaiterIDs_.take(sessionID)) {
        dragConflictWaiters_.fail(waiter, std::make_exception_ptr(CancelledError()));
    }
    dragAlternativeNames_.remove(sessionID);
}

Task<void> FileBrowserViewModel::copyDragItem(QUuid sessionID, DeviceFile file, QUrl target,
                                              AndroidDevice device) {
    Self self(this);
    const auto isOurs = [&] {
        return self && dragTransferSession_ && dragTransferSession_->id == sessionID;
    };
    if (!isOurs()) {
        throw CancelledError();
    }
    const int index = int(dragTransferSession_->files.indexOf(file));
    std::optional<qint64> size = index >= 0 ? dragTransferSession_->sizes.at(index) : std::nullopt;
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
            dragTransferSession_->sizes[index] = size;
        }
    }
    if (!co_await waitForDragTurn(file.path, sessionID) || !isOurs()) {
        throw CancelledError();
    }
    if (transferState_) {
        setCurrentItem(file.name, index);
    }
    TransferProgressHandler progress = [self, sessionID,
                                        path = file.path](const TransferProgress& report) {
        if (self) {
            self->updateDragProgress(sessionID, path, report.fractionCompleted,
                                     report.currentFileName);
        }
    };
    const DownloadDestination destination = DownloadDestination::item(target);
    const QString name = QFileInfo(target.toLocalFile()).fileName();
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
    if (cancelledDragSessionIDs_.contains(sessionID)) {
        co_return false;
    }
    if (!activeDragFiles_.contains(sessionID)) {
        activeDragFiles_.insert(sessionID, path);
        co_return true;
    }
    const QUuid waiter = QUuid::createUuid();
    dragTurnQueues_[sessionID].append({path, waiter});
    co_return co_await dragTurnWaiters_.wait(waiter);
}

void FileBrowserViewModel::advanceDragTurns(QUuid sessionID) {
    auto queue = dragTurnQueues_.find(sessionID);
    // A waiter whose task was cancelled has left already; the next one takes the turn.
    while (queue != dragTurnQueues_.end() && !queue->isEmpty()) {
        const auto [path, waiter] = queue->takeFirst();
        if (queue->isEmpty()) {
            dragTurnQueues_.erase(queue);
            queue = dragTurnQueues_.end();
        }
        activeDragFiles_.insert(sessionID, path);
        if (dragTurnWaiters_.resume(waiter, true)) {
            return;
        }
    }
    activeDragFiles_.remove(sessionID);
    dragTurnQueues_.remove(sessionID);
}

void FileBrowserViewModel::endDragTurns(QUuid sessionID) {
    activeDragFiles_.remove(sessionID);
    for (const auto& [path, waiter] : dragTurnQueues_.take(sessionID)) {
        dragTurnWaiters_.resume(waiter, false);
    }
}

void FileBrowserViewModel::updateDragProgress(QUuid sessionID, const QString& path, double fraction,
                                              const std::optional<QString>& fileName) {
    if (!dragTransferSession_ || dragTransferSession_->id != sessionID || !transferState_) {
        return;
    }
    DragTransferSession& session = *dragTransferSession_;
    session.fractions.insert(path, std::clamp(fraction, 0.0, 1.0));
    FileTransferState state = *transferState_;
    if (fileName && !fileName->isEmpty()) {
        state.currentFileName = *fileName;
    }
    const bool sizesKnown = std::all_of(session.sizes.begin(), session.sizes.end(),
                                        [](const auto& size) { return bool(size); });
    if (!sizesKnown) {
        double sum = 0;
        for (const double itemFraction : session.fractions) {
            sum += itemFraction;
        }
        state.fractionCompleted = sum / std::max(qsizetype(1), session.files.size());
        state.bytesPerSecond.reset();
        updateTimeRemaining(state);
    } else {
        double total = 0;
        double done = 0;
        for (int index = 0; index < session.files.size(); ++index) {
            const double size = double(*session.sizes.at(index));
            total += size;
            done += size * session.fractions.value(session.files.at(index).path, 0);
        }
        state.fractionCompleted = total < 1 ? 1 : done / total;
        updateSpeedAndTimeRemaining(state, done, total);
    }
    setTransferState(state);
}

void FileBrowserViewModel::completeDragItem(QUuid sessionID, const QString& path) {
    if (!dragTransferSession_ || dragTransferSession_->id != sessionID) {
        return;
    }
    dragTransferSession_->fractions.insert(path, 1);
    dragTransferSession_->completedFileIDs.insert(path);
    advanceDragTurns(sessionID);
    updateDragProgress(sessionID, path, 1, std::nullopt);
    if (dragTransferSession_->completedFileIDs.size() < dragTransferSession_->files.size()) {
        return;
    }
    cancelledDragSessionIDs_.remove(sessionID);
    forgetDragSession(sessionID);
    finishTransfer(TransferEnd::allCopied);
}

void FileBrowserViewModel::failDragItem(QUuid sessionID) {
    if (!dragTransferSession_ || dragTransferSession_->id != sessionID) {
        return;
    }
    cancelDragSession();
    if (!dragTransferSession_->tasks.isEmpty()) {
        // Their cancellations end this session when the last of them reports.
        return;
    }
    forgetDragSession(sessionID);
    finishTransfer(TransferEnd::interrupted);
}

void FileBrowserViewModel::cancelDragSession() {
    if (!dragTransferSession_) {
        return;
    }
    const QUuid sessionID = dragTransferSession_->id;
    cancelledDragSessionIDs_.insert(sessionID);
    endDragTurns(sessionID);
    for (const TaskHandle<void>& task : std::as_const(dragTransferSession_->tasks)) {
        task.cancel();
    }
}

void FileBrowserViewModel::forgetDragSession(QUuid sessionID) {
    dragConflictResolutions_.remove(sessionID);
    for (const QUuid& waiter : dragConflictWaiterIDs_.take(sessionID)) {
        dragConflictWaiters_.fail(waiter, std::make_exception_ptr(CancelledError()));
    }
    dragAlternativeNames_.remove(sessionID);
    activeDragFiles_.remove(sessionID);
    dragTurnQueues_.remove(sessionID);
    dragTransferSession_.reset();
}
