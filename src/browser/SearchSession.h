// The search of the folder shown and everything below it: the text typed, the search under
// way (its pause while the user types included), how it ended, and the folder as it was
// before, to return to with its entries, order and selection.
#pragma once

#include "async/Spawn.h"
#include "browser/FileSorting.h"
#include "browser/Selection.h"
#include "device/model/DeviceFile.h"
#include "device/model/SearchOutcome.h"

#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class SearchSession {
public:
    // A search starts once the text has stood this long, so typing a name runs one search.
    static constexpr std::chrono::milliseconds typingPause{300};
    static constexpr int resultLimit = 5000;

    struct SavedFolder {
        QString path;
        QList<DeviceFile> files;
        SortOrder order;
        Selection selection;
        // Something was created, renamed, deleted or copied there meanwhile: list it again.
        bool changed = false;
    };

    // `changed` is told of every change of the published state below.
    explicit SearchSession(std::function<void()> changed) : changed_(std::move(changed)) {}
    SearchSession(const SearchSession&) = delete;
    SearchSession& operator=(const SearchSession&) = delete;
    ~SearchSession() { cancelTask(); }

    const QString& text() const { return text_; }
    // Results stand in place of the folder's entries.
    bool isActive() const { return saved_.has_value(); }
    // Waiting for the typing to pause, or searching.
    bool isSearching() const { return isSearching_; }
    // The latest search ran to its end.
    bool isFinished() const { return outcome_.has_value(); }
    bool moreExist() const { return outcome_ && outcome_->moreExist; }
    const QString& root() const;

    // False when the text is the same.
    bool setText(QString text);
    // Results are about to replace `folder`'s entries.
    void begin(SavedFolder folder);
    void noteFolderChanged();
    // Stops the search under way and starts `task`, which ends with finish() or fail().
    void start(Task<void> task);
    void finish(SearchOutcome outcome);
    void fail();
    // Stops the search under way, forgets the text and hands back the folder as it was.
    std::optional<SavedFolder> end();

private:
    void cancelTask();
    void setSearching(bool searching);

    std::function<void()> changed_;
    QString text_;
    std::optional<SavedFolder> saved_;
    bool isSearching_ = false;
    std::optional<SearchOutcome> outcome_;
    std::optional<TaskHandle<void>> task_;
};
