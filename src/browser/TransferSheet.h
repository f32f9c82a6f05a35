// The progress sheet's own state: the running transfer's progress as the sheet shows it, with
// the meter of its speed and remaining time; the name question with the transfer it holds
// back until answered; and the waits of a transfer for its lost phone, which the sheet's
// Continue and Cancel end. The views are told of each change of the progress and the question.
#pragma once

#include "async/Clock.h"
#include "async/OneShotWaiters.h"
#include "async/Task.h"
#include "browser/FileTransferState.h"
#include "browser/TransferMeter.h"
#include "device/model/DeviceFile.h"

#include <QList>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>
#include <variant>

// The open name question: the names that clash, under an id of its own.
struct TransferConflictState {
    QUuid id;
    QStringList names;
    bool operator==(const TransferConflictState&) const = default;
};

// The transfer a name question holds back.
struct PendingUpload {
    QList<QUrl> urls;
};
struct PendingDownload {
    QList<DeviceFile> files;
    QUrl folder;
};
struct PendingDrag {
    QUuid sessionID;
};
using PendingTransfer = std::variant<PendingUpload, PendingDownload, PendingDrag>;

class TransferSheet {
public:
    TransferSheet(Clock& clock, std::function<void()> progressChanged,
                  std::function<void()> questionChanged);
    TransferSheet(const TransferSheet&) = delete;
    TransferSheet& operator=(const TransferSheet&) = delete;

    // Absent when no transfer runs.
    const std::optional<FileTransferState>& progress() const { return progress_; }
    // Absent when no name question is open.
    const std::optional<TransferConflictState>& question() const { return question_; }
    // A transfer runs or a name question is open: no other may start.
    bool isBusy() const { return progress_ || question_; }

    // A transfer of `itemCount` items starts preparing (sizes, space).
    void start(FileTransferState::Direction direction, int itemCount);
    // Preparing is over: the meter measures from here.
    void beginCopying();
    // The item at `index` (from 0) starts.
    void setCurrentItem(const QString& name, int index);
    // The items before `itemIndex` are done and it is at `fraction`.
    void showItemProgress(int itemIndex, const std::optional<QString>& fileName,
                          const QList<std::optional<qint64>>& sizes, double fraction);
    // Each item at its own fraction; `fileName`, when the copy names one, is shown.
    void showProgress(const std::optional<QString>& fileName,
                      const QList<std::optional<qint64>>& sizes,
                      const QList<double>& itemFractions);
    // The user cancelled: a wait for the phone ends with false.
    void beginCancelling();
    // The transfer ended: the sheet closes and a wait for the phone ends with false.
    void close();

    // Shows the transfer waiting for its phone until the user continues (true) or the
    // transfer ends (false).
    Task<bool> waitForPhone();
    // The user continues after the phone came back; speed is measured afresh from here.
    void continueAfterWait();

    // Opens the name question over `pending`.
    void ask(PendingTransfer pending, QStringList names);
    // Closes the question and hands back the transfer it held, if any.
    std::optional<PendingTransfer> takeQuestioned();
    // The drag whose question is open, when the open one is a drag's.
    std::optional<QUuid> questionedDrag() const;

private:
    void setProgress(std::optional<FileTransferState> progress);
    void setQuestion(std::optional<TransferConflictState> question);
    void endWaits();

    TransferMeter meter_;
    std::function<void()> progressChanged_;
    std::function<void()> questionChanged_;
    std::optional<FileTransferState> progress_;
    std::optional<TransferConflictState> question_;
    std::optional<PendingTransfer> questioned_;
    OneShotWaiters<bool> phoneWaits_;
};
