/*
 * Holds the search state between begin and end. A search runs from start until finish or fail, and
 * start stops any earlier search first.
 */
#include "browser/SearchSession.h"

const QString& SearchSession::root() const {
    static const QString none;
    // The method returns a reference, so when there is no search it needs a lasting empty string
    // rather than a temporary.
    return saved_ ? saved_->path : none;
}

bool SearchSession::setText(QString text) {
    if (text == text_) {
        return false;
    }
    text_ = std::move(text);
    changed_();
    return true;
}

void SearchSession::begin(SavedFolder folder) {
    saved_ = std::move(folder);
    changed_();
}

// No notification is sent, because the flag matters only when end hands the folder back.
void SearchSession::noteFolderChanged() {
    if (saved_) {
        saved_->changed = true;
    }
}

void SearchSession::start(Task<void> task) {
    cancelTask();
    outcome_.reset();
    // Searching is set before spawning so that a finish reached inside spawn is not overwritten
    // afterwards.
    setSearching(true);
    task_ = spawn(std::move(task));
}

void SearchSession::finish(SearchOutcome outcome) {
    outcome_ = outcome;
    setSearching(false);
    changed_();
}

void SearchSession::fail() {
    outcome_.reset();
    setSearching(false);
}

std::optional<SearchSession::SavedFolder> SearchSession::end() {
    cancelTask();
    std::optional<SavedFolder> saved = std::move(saved_);
    // A moved-from optional still holds a value, so it is reset for isActive to turn false.
    saved_.reset();
    text_.clear();
    outcome_.reset();
    // Set directly, with one notification at the end instead of one for each field.
    isSearching_ = false;
    changed_();
    return saved;
}

void SearchSession::cancelTask() {
    if (task_) {
        task_->cancel();
        task_.reset();
    }
}

void SearchSession::setSearching(bool searching) {
    if (isSearching_ != searching) {
        isSearching_ = searching;
        changed_();
    }
}
