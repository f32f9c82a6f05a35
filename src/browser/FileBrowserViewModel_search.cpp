// Searching the folder shown and everything below it: results stream into the list in the
// current order in place of the folder's entries, and ending the search brings the folder
// back as it was.
#include "browser/FileBrowserViewModel.h"

#include "async/CancelledError.h"
#include "device/model/ErrorDescription.h"
#include "device/repository/DeviceRepository.h"
#include "diagnostics/DiagnosticLogger.h"

#include <chrono>

// As the folder's listing shows hidden items, so does a search below it.
constexpr bool searchIncludesHiddenItems = true;

// Text that is empty after trimming ends the search and puts the saved folder back.
void FileBrowserViewModel::setSearchText(const QString& text) {
    if (text.trimmed().isEmpty()) {
        endSearch(SearchEnd::restoreFolder);
        return;
    }
    // A false result from `search_.setText` stops here, as does a missing device; either way no
    // new search starts.
    if (!search_.setText(text) || !device_) {
        return;
    }
    // Only the first keystroke saves the folder: its path, entries, order, selection, and whether
    // its listing was cut short. `endSearch` restores from this.
    if (!search_.isActive()) {
        bool changed = false;
        // A listing still under way would replace the results; the folder is listed again
        // when the search ends.
        if (isLoading_) {
            cancel(listingTask_);
            // Bumping `listingGeneration_` marks any result of the cancelled listing as stale.
            ++listingGeneration_;
            setLoading(false);
            changed = true;
        }
        search_.begin({currentPath_, files(), shownOrder_, selection_, changed});
    }
    // Every accepted text change starts a search of `currentPath_`, passing true so the search
    // first waits out the typing pause.
    search_.start(searchFolder(currentPath_, text.trimmed(), *device_, true));
}

// Nothing is active and no text remains, so there is nothing to end or restore.
void FileBrowserViewModel::endSearch(SearchEnd end) {
    if (!search_.isActive() && search_.text().isEmpty()) {
        return;
    }
    std::optional<SearchSession::SavedFolder> saved = search_.end();
    // With leaveFolder, another folder is about to be shown, so the saved entries are dropped
    // instead of republished.
    if (!saved || end == SearchEnd::leaveFolder) {
        return;
    }
    publishFiles(std::move(saved->files), saved->order);
    setSelection(std::move(saved->selection));
    updateSelectionSize();
    updatePhotoDetails();
    emit folderRestored();
    // The saved entries come back in their saved order. If the sort order changed during the
    // search, they are re-sorted afterwards.
    if (saved->order != sortOrder_) {
        spawn(resortFiles());
    }
    // The listing was cancelled when the search began, so the folder is listed again to be
    // complete.
    if (saved->changed) {
        loadFiles();
    }
}

// Reruns the search from its original root with the same trimmed text, passing false so it skips
// the typing pause.
void FileBrowserViewModel::searchAgain() {
    search_.noteFolderChanged();
    if (device_) {
        search_.start(searchFolder(search_.root(), search_.text().trimmed(), *device_, false));
    }
}

Task<void> FileBrowserViewModel::searchFolder(QString folder, QString pattern, AndroidDevice device,
                                              bool afterTypingPause) {
    Self self(this);
    // The pause groups fast typing into one search. `self` is tested afterwards because the view
    // model may have gone during the sleep.
    if (afterTypingPause) {
        co_await services_.clock.sleep(SearchSession::typingPause);
    }
    if (!self) {
        co_return;
    }
    // The folder's entries and the selection are cleared before any result arrives; results then
    // fill the list batch by batch.
    publishFiles({}, sortOrder_);
    setSelection({});
    updateSelectionSize();
    updatePhotoDetails();
    const Clock::Instant started = services_.clock.now();
    try {
        // Each batch is merged into `files_` at the positions `shownOrder_` gives. Batches
        // arriving after the view model is gone are dropped.
        SearchResultsHandler found = [this, self](QList<DeviceFile> batch) {
            if (self) {
                ++insertedBatches_;
                files_->insertInOrder(std::move(batch), FileOrder(shownOrder_));
            }
        };
        const SearchOutcome outcome = co_await services_.repository.search(
            folder, pattern, searchIncludesHiddenItems, SearchSession::resultLimit, device, found);
        if (!self) {
            co_return;
        }
        // The duration is measured from the moment the list was cleared, so it covers every batch
        // and the final outcome.
        const auto duration =
            std::chrono::duration_cast<std::chrono::milliseconds>(services_.clock.now() - started);
        DiagnosticLogger::shared().log(
            DiagnosticEvent::browserSearchFinished,
            {{QStringLiteral("duration_ms"), QString::number(duration.count())},
             {QStringLiteral("location"), locationCategory(folder)},
             {QStringLiteral("more_exist"),
              outcome.moreExist ? QStringLiteral("true") : QStringLiteral("false")},
             {QStringLiteral("result_count"), QString::number(outcome.found)}});
        search_.finish(outcome);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // A cancelled search ends without logging or a message.
        if (!self || isCancellation(failure)) {
            co_return;
        }
        DiagnosticLogger::shared().logError(
            DiagnosticEvent::browserSearchFailed, QStringLiteral("search"), failure,
            {{QStringLiteral("location"), locationCategory(folder)}});
        search_.fail();
        setErrorMessage(errorDescription(failure));
    }
}
