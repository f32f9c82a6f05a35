// Uploads into the folder shown and downloads of the selection: the name question, sizes and
// space, one item after another with progress, speed and remaining time, waiting for a lost
// device to come back, cancellation, and the events and statistics of each transfer.
#include "browser/FileBrowserViewModel.h"

#include "async/CancelledError.h"
#include "async/OffMainThread.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/model/ErrorDescription.h"
#include "device/repository/DeviceRepository.h"
#include "device/transfer/LocalItems.h"
#include "diagnostics/DiagnosticLogger.h"
#include "settings/CopyVerificationSetting.h"
#include "statistics/UsageStatistics.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// Takes the first eight characters of the braceless UUID, e.g. `1b4e28ba-2fa1-...` gives
// `1b4e28ba`.
QString transferID(const FileTransferState& state) {
    return state.id.toString(QUuid::WithoutBraces).left(8);
}

// Every direction other than upload counts as a download.
AnalyticsTransferDirection analyticsDirection(FileTransferState::Direction direction) {
    return direction == FileTransferState::Direction::upload ? AnalyticsTransferDirection::upload
                                                             : AnalyticsTransferDirection::download;
}

} // namespace

// `looksLikeConnectionLoss` looks for these as substrings of the lower-cased error description.
// They are all lower case so that match works.
const QStringList FileBrowserViewModel::connectionLossPhrases{
    QStringLiteral("error: closed"),       QStringLiteral("device offline"),
    QStringLiteral("device not found"),    QStringLiteral("no devices/emulators"),
    QStringLiteral("device unauthorized"), QStringLiteral("transport error"),
    QStringLiteral("connection reset"),    QStringLiteral("broken pipe"),
    QStringLiteral("protocol fault"),      QStringLiteral("cannot connect to daemon"),
    QStringLiteral("daemon not running"),  QStringLiteral("failed to start daemon")};

// A null QVariant means no transfer, so no progress sheet is shown.
QVariant FileBrowserViewModel::transferStateValue() const {
    const std::optional<FileTransferState>& state = transferSheet_.progress();
    return state ? QVariant(state->toVariant()) : QVariant();
}

// Gives QML the question's id and the conflicting names, or a null value when no question is
// pending.
QVariant FileBrowserViewModel::transferConflictStateValue() const {
    const std::optional<TransferConflictState>& question = transferSheet_.question();
    if (!question) {
        return {};
    }
    return QVariantMap{{QStringLiteral("id"), question->id.toString(QUuid::WithoutBraces)},
                       {QStringLiteral("names"), question->names}};
}

QVariant FileBrowserViewModel::transferAccountValue() const {
    return transferAccount_ ? QVariant(transferAccountVariant(*transferAccount_)) : QVariant();
}

void FileBrowserViewModel::closeTransferAccount() {
    assign(transferAccount_, std::optional<TransferOutcome>(),
           &FileBrowserViewModel::transferAccountChanged);
}

void FileBrowserViewModel::showUploadPanel() {
    if (requireConnectedDevice() && transferPanels_) {
        spawn(chooseUploadItems());
    }
}

Task<void> FileBrowserViewModel::chooseUploadItems() {
    Self self(this);
    const QList<QUrl> urls = co_await transferPanels_->chooseItemsToUpload();
    // The device is checked again because it may have disconnected while the chooser was open.
    if (self && !urls.isEmpty() && requireConnectedDevice()) {
        upload(urls);
    }
}

void FileBrowserViewModel::upload(const QList<QUrl>& urls) {
    // Links dropped from a web browser name nothing on this computer to copy.
    const bool allLocal =
        std::all_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
    // One non-local URL rejects the whole set. `isBusy` keeps a second transfer or question from
    // starting while one is under way.
    if (!allLocal || !requireConnectedDevice() || urls.isEmpty() || transferSheet_.isBusy()) {
        return;
    }
    // Names that already exist in the listed folder make the upload wait as a question until
    // `resolveTransferConflict` or `cancelTransferConflict`.
    QStringList conflicts = uploadConflicts(urls, files());
    if (!conflicts.isEmpty()) {
        transferSheet_.ask(PendingUpload{urls}, std::move(conflicts));
        return;
    }
    // With no conflicts, the items are made with an empty name set and no alternative names.
    startUpload(makeUploadItems(urls, {}, false));
}

void FileBrowserViewModel::showDownloadPanel() {
    if (!requireConnectedDevice() || selection_.ids.isEmpty() || transferSheet_.isBusy() ||
        !transferPanels_) {
        return;
    }
    spawn(chooseDownloadFolder());
}

Task<void> FileBrowserViewModel::chooseDownloadFolder() {
    Self self(this);
    const std::optional<QUrl> folder = co_await transferPanels_->chooseDownloadFolder();
    if (self && folder) {
        download(selectedFiles(), *folder);
    }
}

void FileBrowserViewModel::download(const QList<DeviceFile>& items, const QUrl& folder) {
    if (!requireConnectedDevice() || items.isEmpty() || transferSheet_.isBusy()) {
        return;
    }
    QStringList conflicts = downloadConflicts(items, folder);
    if (!conflicts.isEmpty()) {
        transferSheet_.ask(PendingDownload{items, folder}, std::move(conflicts));
        return;
    }
    startDownload(makeDownloadItems(items, {}, false), folder);
}

// If the device is gone, the question is cancelled instead of answered. `takeQuestioned` removes
// the pending transfer, so a second answer finds nothing.
void FileBrowserViewModel::resolveTransferConflict(bool useAlternativeNames) {
    if (!requireConnectedDevice()) {
        cancelTransferConflict();
        return;
    }
    const std::optional<PendingTransfer> questioned = transferSheet_.takeQuestioned();
    if (!questioned) {
        return;
    }
    const PendingTransfer& pending = *questioned;
    if (const auto* upload = std::get_if<PendingUpload>(&pending)) {
        // Alternative names for an upload are chosen against the names in the current listing. A
        // download uses the names already in the folder on the computer.
        QSet<QString> names;
        for (const DeviceFile& entry : files()) {
            names.insert(entry.name);
        }
        startUpload(makeUploadItems(upload->urls, names, useAlternativeNames));
    } else if (const auto* download = std::get_if<PendingDownload>(&pending)) {
        startDownload(makeDownloadItems(download->files, existingNames(download->folder),
                                        useAlternativeNames),
                      download->folder);
    } else {
        // The remaining variant is a drag, which is answered through its session instead of
        // starting a transfer here.
        dragSessions_.answer(std::get<PendingDrag>(pending).sessionID,
                             useAlternativeNames ? DragConflictResolution::useProvidedNames
                                                 : DragConflictResolution::replaceAll);
    }
}

void FileBrowserViewModel::cancelTransferConflict() {
    // The cancellation is logged only when a question was pending. A questioned drag also has its
    // session cancelled.
    const std::optional<PendingTransfer> pending = transferSheet_.takeQuestioned();
    if (pending) {
        DiagnosticLogger::shared().log(
            DiagnosticEvent::transferCancelled,
            {{QStringLiteral("phase"), QStringLiteral("name_question")}});
        if (const auto* drag = std::get_if<PendingDrag>(&*pending)) {
            dragSessions_.cancel(drag->sessionID);
        }
    }
}

void FileBrowserViewModel::startUpload(QList<UploadItem> items) {
    if (!device_ || items.isEmpty()) {
        return;
    }
    // The previous account is closed and the outcome reset before the sheet starts. The transfer
    // id is read only after `transferSheet_.start`.
    closeTransferAccount();
    transferOutcome_ = TransferOutcome();
    transferSheet_.start(FileTransferState::Direction::upload, int(items.size()));
    DiagnosticLogger::shared().log(DiagnosticEvent::transferStarted,
                                   {{QStringLiteral("direction"), QStringLiteral("upload")},
                                    {QStringLiteral("item_count"), QString::number(items.size())},
                                    {QStringLiteral("transfer_id"), transferID(*transferState())}});
    // The handle is kept so `cancelTransfer` can cancel the task; `finishTransfer` releases it.
    transferTask_ =
        spawn(runTransfer(runUpload(std::move(items), *device_), QStringLiteral("upload")));
}

void FileBrowserViewModel::startDownload(QList<DownloadItem> items, QUrl folder) {
    if (!device_ || items.isEmpty()) {
        return;
    }
    closeTransferAccount();
    transferOutcome_ = TransferOutcome();
    transferSheet_.start(FileTransferState::Direction::download, int(items.size()));
    DiagnosticLogger::shared().log(DiagnosticEvent::transferStarted,
                                   {{QStringLiteral("direction"), QStringLiteral("download")},
                                    {QStringLiteral("item_count"), QString::number(items.size())},
                                    {QStringLiteral("transfer_id"), transferID(*transferState())}});
    transferTask_ = spawn(runTransfer(runDownload(std::move(items), std::move(folder), *device_),
                                      QStringLiteral("download")));
}

// The failure is caught first and handled after the try. A still-present `transferState()` shows
// that no step ended the transfer.
Task<void> FileBrowserViewModel::runTransfer(Task<void> steps, QString operation) {
    Self self(this);
    std::exception_ptr failure;
    try {
        co_await std::move(steps);
    } catch (...) {
        failure = std::current_exception();
    }
    // The steps end the transfer themselves where they can; whatever else leaves them (a
    // cancellation landing in any wait, a failure no step expected) ends it here.
    if (self && failure && transferState()) {
        failTransfer(operation, failure);
    }
}

Task<void> FileBrowserViewModel::runUpload(QList<UploadItem> items, AndroidDevice device) {
    Self self(this);
    const QString operation = QStringLiteral("upload");
    QList<QUrl> urls;
    for (const UploadItem& item : items) {
        urls.append(item.url);
    }
    // Local sizes are measured off the main thread. An item whose size cannot be found yields
    // nullopt.
    std::function<QList<std::optional<qint64>>()> measure = [urls] {
        QList<std::optional<qint64>> sizes;
        for (const QUrl& url : urls) {
            sizes.append(localItemSize(url));
        }
        return sizes;
    };
    const QList<std::optional<qint64>> sizes =
        co_await OffMainThread<QList<std::optional<qint64>>>(measure);
    if (!self) {
        co_return;
    }
    // A cancel requested during measuring ends the transfer in its preparing phase.
    if (isCurrentTaskCancelled()) {
        logCancelledWhilePreparing();
        co_return;
    }
    std::exception_ptr failure;
    try {
        // The space check runs only when `knownTotal` gives a total, and it is skipped if the
        // phone reports no free space figure. For example, 5 GB to send against 3 GB free throws
        // insufficient storage, which `failTransfer` then shows.
        if (const std::optional<qint64> total = knownTotal(sizes)) {
            const std::optional<qint64> available =
                co_await services_.repository.availableSpace(currentPath_, device);
            if (available && *available < *total) {
                throw DeviceRepositoryError::insufficientDeviceStorage(*total, *available);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    if (failure) {
        failTransfer(operation, failure);
        co_return;
    }
    // The sheet shows each source's own file name, while the copy itself uses `item.name`.
    QStringList names;
    for (const UploadItem& item : items) {
        names.append(QFileInfo(item.url.toLocalFile()).fileName());
    }
    const ItemCopy copy = [this, items, device,
                           sizes](int index, TransferProgressHandler progress) -> Task<void> {
        const UploadItem& item = items.at(index);
        // The folder is read as each item starts: the user may have moved on.
        const TransferOutcome outcome = co_await services_.repository.upload(
            item.url, currentPath_, item.name, device, sizes.at(index), progress);
        // Each item's outcome is added into `transferOutcome_`, which `finishTransfer` logs and
        // may show as the account.
        addItemOutcome(transferOutcome_, outcome, item.name);
    };
    if (!co_await copyEachItem(names, sizes, copy, operation, device)) {
        co_return;
    }
    // The folder is listed again so the uploaded items appear.
    finishTransfer(TransferEnd::allCopied);
    loadFiles();
}

Task<void> FileBrowserViewModel::runDownload(QList<DownloadItem> items, QUrl folder,
                                             AndroidDevice device) {
    Self self(this);
    const QString operation = QStringLiteral("download");
    QList<std::optional<qint64>> sizes;
    for (const DownloadItem& item : items) {
        // Files take their size from the listing. Folders start unknown and are measured one at a
        // time below.
        sizes.append(item.file.isDirectory ? std::nullopt : item.file.size);
    }
    for (int index = 0; index < items.size(); ++index) {
        if (sizes.at(index)) {
            continue;
        }
        if (isCurrentTaskCancelled()) {
            logCancelledWhilePreparing();
            co_return;
        }
        // A folder that cannot be measured keeps a nullopt size, and the error is dropped so the
        // download still goes ahead.
        try {
            const QList<DeviceFile> single{items.at(index).file};
            sizes[index] = co_await services_.repository.totalSize(single, device);
        } catch (...) {
        }
        if (!self) {
            co_return;
        }
    }
    if (isCurrentTaskCancelled()) {
        logCancelledWhilePreparing();
        co_return;
    }
    // `ensureComputerSpace` throws when the destination lacks `required` bytes, and that failure
    // ends the transfer with a message.
    if (const std::optional<qint64> total = knownTotal(sizes)) {
        // A volume that does not answer, such as a lost network share, must not hold the window.
        std::function<bool()> check = [required = *total, folder] {
            ensureComputerSpace(required, folder);
            return true;
        };
        std::exception_ptr failure;
        try {
            co_await OffMainThread<bool>(check);
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self) {
            co_return;
        }
        if (failure) {
            failTransfer(operation, failure);
            co_return;
        }
    }
    QStringList names;
    for (const DownloadItem& item : items) {
        names.append(item.file.name);
    }
    const DownloadDestination destination = DownloadDestination::directory(folder);
    const ItemCopy copy = [this, items, destination, device,
                           sizes](int index, TransferProgressHandler progress) -> Task<void> {
        const DownloadItem& item = items.at(index);
        const TransferOutcome outcome = co_await services_.repository.download(
            item.file, destination, item.name, device, sizes.at(index), progress);
        addItemOutcome(transferOutcome_, outcome, item.name);
    };
    if (!co_await copyEachItem(names, sizes, copy, operation, device)) {
        co_return;
    }
    finishTransfer(TransferEnd::allCopied);
}

// Copies items in order, retrying the same item after a recovery. It returns true only when every
// item copied. On false, the transfer has already been finished or failed, so callers just return.
Task<bool> FileBrowserViewModel::copyEachItem(QStringList names, QList<std::optional<qint64>> sizes,
                                              ItemCopy copy, QString operation,
                                              AndroidDevice device) {
    Self self(this);
    transferSheet_.beginCopying();
    for (int index = 0; index < names.size(); ++index) {
        transferSheet_.setCurrentItem(names.at(index), index);
        // The loop repeats the current index until its copy succeeds (break) or the transfer ends.
        while (true) {
            if (isCurrentTaskCancelled()) {
                finishTransfer(TransferEnd::interrupted);
                co_return false;
            }
            // Progress reports update the sheet for this item, weighting its fraction with the
            // known sizes.
            TransferProgressHandler progress = [self, index,
                                                sizes](const TransferProgress& report) {
                if (self) {
                    self->transferSheet_.showItemProgress(index, report.currentFileName, sizes,
                                                          report.fractionCompleted);
                }
            };
            std::exception_ptr failure;
            try {
                co_await copy(index, progress);
            } catch (...) {
                failure = std::current_exception();
            }
            if (!self) {
                co_return false;
            }
            if (!failure) {
                break;
            }
            // A true result means the phone came back and the same item is copied again.
            if (!co_await recoverFromItemFailure(failure, operation, device)) {
                co_return false;
            }
        }
    }
    co_return true;
}

Task<bool> FileBrowserViewModel::recoverFromItemFailure(std::exception_ptr failure,
                                                        QString operation, AndroidDevice device) {
    Self self(this);
    // A cancellation ends the transfer as interrupted, with no error message.
    if (isCancellation(failure)) {
        finishTransfer(TransferEnd::interrupted);
        co_return false;
    }
    bool waits = false;
    bool resumed = false;
    try {
        waits = co_await shouldWaitForRecovery(failure, device);
        // Waiting is attempted only when `shouldWaitForRecovery` says so. An exception from either
        // await counts as having waited, so the transfer is interrupted instead of failed.
        resumed = waits && co_await waitForTransferRecovery();
    } catch (...) {
        // Cancelled while asking or waiting.
        waits = true;
    }
    if (!self) {
        co_return false;
    }
    if (resumed) {
        co_return true;
    }
    // A wait that did not resume ends quietly. A failure not worth waiting for is logged and shown
    // through `failTransfer`.
    if (waits) {
        finishTransfer(TransferEnd::interrupted);
    } else {
        failTransfer(operation, failure);
    }
    co_return false;
}

// A cancellation while `isPreparing` is logged with the preparing phase; a later cancellation just
// finishes as interrupted. Any other error is logged, ends the transfer and sets the error
// message.
void FileBrowserViewModel::failTransfer(const QString& operation,
                                        const std::exception_ptr& failure) {
    if (isCancellation(failure)) {
        if (transferState() && transferState()->isPreparing) {
            logCancelledWhilePreparing();
        } else {
            finishTransfer(TransferEnd::interrupted);
        }
        return;
    }
    DiagnosticLogger::shared().logError(DiagnosticEvent::transferFailed, operation, failure);
    finishTransfer(TransferEnd::interrupted);
    setErrorMessage(errorDescription(failure));
}

void FileBrowserViewModel::logCancelledWhilePreparing() {
    DiagnosticLogger::shared().log(DiagnosticEvent::transferCancelled,
                                   {{QStringLiteral("phase"), QStringLiteral("preparing")}});
    finishTransfer(TransferEnd::interrupted);
}

// For example, a description containing "Device offline" matches after lower-casing.
bool FileBrowserViewModel::looksLikeConnectionLoss(const std::exception_ptr& error) {
    const QString description = errorDescription(error).toLower();
    return std::any_of(connectionLossPhrases.begin(), connectionLossPhrases.end(),
                       [&](const QString& phrase) { return description.contains(phrase); });
}

// The device counts as connected only when the listing has the same id in the connected state.
// `isConnected_` is updated from that check.
Task<bool> FileBrowserViewModel::shouldWaitForRecovery(std::exception_ptr error,
                                                       AndroidDevice device) {
    Self self(this);
    const bool lost = looksLikeConnectionLoss(error);
    bool connected = false;
    try {
        const QList<AndroidDevice> listed = co_await services_.repository.devices();
        connected = std::any_of(listed.begin(), listed.end(), [&](const AndroidDevice& entry) {
            return entry.id == device.id && entry.state == AndroidDevice::State::connected;
        });
    } catch (...) {
        // If listing devices fails, the device is treated as not connected and the answer rests on
        // the error text alone.
        if (self) {
            assign(isConnected_, false, &FileBrowserViewModel::isConnectedChanged);
        }
        checkCancelled();
        co_return lost;
    }
    if (self) {
        assign(isConnected_, connected, &FileBrowserViewModel::isConnectedChanged);
    }
    // It waits when the error looks like a lost connection, or when the phone no longer lists as
    // connected.
    co_return lost || !connected;
}

// A true result from `waitForPhone` means the user chose to continue, and the item is retried.
Task<bool> FileBrowserViewModel::waitForTransferRecovery() {
    DiagnosticLogger::shared().log(DiagnosticEvent::transferWaitingForConnection);
    co_return co_await transferSheet_.waitForPhone();
}

// Continuing is ignored until `isConnected_` is true again.
void FileBrowserViewModel::resumeTransfer() {
    if (!isConnected_) {
        return;
    }
    DiagnosticLogger::shared().log(DiagnosticEvent::transferResumeRequested);
    transferSheet_.continueAfterWait();
}

// `beginCancelling` is called before the task is cancelled, so `finishTransfer` records the end as
// cancelled instead of stopped. Any current drag session is cancelled too.
void FileBrowserViewModel::cancelTransfer() {
    if (!transferState()) {
        return;
    }
    DiagnosticLogger::shared().log(
        DiagnosticEvent::transferCancelRequested,
        {{QStringLiteral("direction"), directionName(transferState()->direction)}});
    transferSheet_.beginCancelling();
    if (transferTask_) {
        transferTask_->cancel();
    }
    dragSessions_.cancelCurrent();
}

void FileBrowserViewModel::finishTransfer(TransferEnd end) {
    if (transferState()) {
        // A copy that failed at its very end did not complete, however far its progress got.
        const FileTransferState& state = *transferState();
        const bool completed = end == TransferEnd::allCopied;
        // allCopied counts as completed. Otherwise the end counts as cancelled if cancelling was
        // requested, and stopped if not.
        const AnalyticsTransferOutcome outcome = completed ? AnalyticsTransferOutcome::completed
                                                 : state.isCancelling
                                                     ? AnalyticsTransferOutcome::cancelled
                                                     : AnalyticsTransferOutcome::stopped;
        const QString outcomeName = completed            ? QStringLiteral("completed")
                                    : state.isCancelling ? QStringLiteral("cancelled")
                                                         : QStringLiteral("stopped");
        DiagnosticLogger::shared().log(
            DiagnosticEvent::transferFinished,
            {{QStringLiteral("direction"), directionName(state.direction)},
             {QStringLiteral("fraction"), QString::asprintf("%.3f", state.fractionCompleted)},
             {QStringLiteral("item_count"), QString::number(state.totalItemCount)},
             {QStringLiteral("not_copied_count"),
              QString::number(transferOutcome_.notCopied.size())},
             {QStringLiteral("outcome"), outcomeName},
             {QStringLiteral("skipped_count"), QString::number(transferOutcome_.alreadyThere)},
             {QStringLiteral("transfer_id"), transferID(state)}});
        services_.statistics.track(AnalyticsEvent::transferFinished(
            analyticsDirection(state.direction), state.totalItemCount, outcome));
    }
    transferTask_.reset();
    // The verification setting changes only when the outcome shows something: verification was
    // unavailable, or at least one item was verified.
    if (transferOutcome_.verificationUnavailable || transferOutcome_.verified > 0) {
        CopyVerificationSetting::shared().setUnavailableOnPhone(
            transferOutcome_.verificationUnavailable);
    }
    // The account is shown only after every item copied and `needsAccount` asks for it.
    if (end == TransferEnd::allCopied && needsAccount(transferOutcome_)) {
        assign(transferAccount_, std::optional<TransferOutcome>(transferOutcome_),
               &FileBrowserViewModel::transferAccountChanged);
    }
    // The sheet closes last, after the statistics, which read its state.
    transferSheet_.close();
}
