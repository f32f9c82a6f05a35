/*
 * Holds the progress sheet's state and tells the views of each change through the two callbacks
 * given at construction. A callback fires only when the new value differs from the stored one.
 * Each progress step copies the current FileTransferState, changes the copy and stores it back;
 * most steps do nothing when no transfer runs. The meter starts in beginCopying and
 * continueAfterWait and pauses in waitForPhone and close. Phone waits are resumed all together,
 * with true on continue and with false on cancel or close.
 */
#include "browser/TransferSheet.h"

#include <algorithm>
#include <utility>

TransferSheet::TransferSheet(Clock& clock, std::function<void()> progressChanged,
                             std::function<void()> questionChanged)
    : meter_(clock), progressChanged_(std::move(progressChanged)),
      questionChanged_(std::move(questionChanged)) {}

void TransferSheet::setProgress(std::optional<FileTransferState> progress) {
    // Equal values trigger no callback, so identical repeated reports cause no redraw.
    if (progress_ != progress) {
        progress_ = std::move(progress);
        progressChanged_();
    }
}

void TransferSheet::setQuestion(std::optional<TransferConflictState> question) {
    if (question_ != question) {
        question_ = std::move(question);
        questionChanged_();
    }
}

void TransferSheet::start(FileTransferState::Direction direction, int itemCount) {
    setProgress(FileTransferState::started(direction, itemCount));
}

void TransferSheet::beginCopying() {
    if (!progress_) {
        return;
    }
    // The baseline is the fraction reached while preparing, so only what moves from here on counts
    // toward speed.
    meter_.start(progress_->fractionCompleted);
    FileTransferState state = *progress_;
    state.isPreparing = false;
    setProgress(state);
}

void TransferSheet::setCurrentItem(const QString& name, int index) {
    if (!progress_) {
        return;
    }
    FileTransferState state = *progress_;
    state.currentFileName = name;
    // Callers count from 0; the sheet shows the item number counting from 1.
    state.currentItemIndex = index + 1;
    setProgress(state);
}

void TransferSheet::showItemProgress(int itemIndex, const std::optional<QString>& fileName,
                                     const QList<std::optional<qint64>>& sizes, double fraction) {
    QList<double> fractions(sizes.size(), 0);
    // Items before `itemIndex` are complete. The loop stops at the end of the list if `itemIndex`
    // runs past it.
    for (int index = 0; index < std::min(itemIndex, int(sizes.size())); ++index) {
        fractions[index] = 1;
    }
    // An index outside the list sets no item's own fraction, so only the completed items count.
    if (itemIndex >= 0 && itemIndex < sizes.size()) {
        fractions[itemIndex] = fraction;
    }
    showProgress(fileName, sizes, fractions);
}

void TransferSheet::showProgress(const std::optional<QString>& fileName,
                                 const QList<std::optional<qint64>>& sizes,
                                 const QList<double>& itemFractions) {
    if (!progress_) {
        return;
    }
    FileTransferState state = *progress_;
    // An absent or empty name keeps the name shown before.
    if (fileName && !fileName->isEmpty()) {
        state.currentFileName = *fileName;
    }
    meter_.measure(state, sizes, itemFractions);
    setProgress(state);
}

void TransferSheet::beginCancelling() {
    if (!progress_) {
        return;
    }
    FileTransferState state = *progress_;
    state.isCancelling = true;
    setProgress(state);
    endWaits();
}

void TransferSheet::close() {
    endWaits();
    // With the meter paused, nothing is measured again until the next beginCopying or
    // continueAfterWait.
    meter_.pause();
    setProgress(std::nullopt);
}

Task<bool> TransferSheet::waitForPhone() {
    if (progress_) {
        FileTransferState state = *progress_;
        state.isWaitingForConnection = true;
        // Speed and remaining time are cleared at once, rather than left at their last values
        // while nothing moves.
        state.bytesPerSecond.reset();
        state.estimatedTimeRemaining.reset();
        setProgress(state);
    }
    meter_.pause();
    // Each call waits under a fresh id, so several waits can be pending at once and are resumed
    // together.
    co_return co_await phoneWaits_.wait(QUuid::createUuid());
}

void TransferSheet::continueAfterWait() {
    if (progress_) {
        FileTransferState state = *progress_;
        state.isWaitingForConnection = false;
        state.bytesPerSecond.reset();
        state.estimatedTimeRemaining.reset();
        setProgress(state);
    }
    // With no transfer running, the meter starts from 0.
    meter_.start(progress_ ? progress_->fractionCompleted : 0);
    for (const QUuid& id : phoneWaits_.ids()) {
        phoneWaits_.resume(id, true);
    }
}

void TransferSheet::endWaits() {
    for (const QUuid& id : phoneWaits_.ids()) {
        phoneWaits_.resume(id, false);
    }
}

void TransferSheet::ask(PendingTransfer pending, QStringList names) {
    // A new question replaces any transfer held by an earlier one.
    questioned_ = std::move(pending);
    setQuestion(TransferConflictState{QUuid::createUuid(), std::move(names)});
}

std::optional<PendingTransfer> TransferSheet::takeQuestioned() {
    // exchange leaves no held transfer behind, so a second take returns nothing.
    std::optional<PendingTransfer> pending = std::exchange(questioned_, std::nullopt);
    setQuestion(std::nullopt);
    return pending;
}

std::optional<QUuid> TransferSheet::questionedDrag() const {
    // Upload and download questions give no id.
    const auto* drag = questioned_ ? std::get_if<PendingDrag>(&*questioned_) : nullptr;
    return drag ? std::optional<QUuid>(drag->sessionID) : std::nullopt;
}
