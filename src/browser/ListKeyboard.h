// The file list's keyboard rules beside the click rules of Selection.h: the row a moving key
// goes to, select all, and the name beginning that type-ahead collects.
#pragma once

#include "async/Clock.h"
#include "browser/Selection.h"

#include <QString>

#include <chrono>
#include <optional>

// The row Up, Down, Home or End moves to from `currentRow` (-1 when no row is current), kept
// within the list; absent for any other key or an empty list.
std::optional<int> rowAfterKey(int key, int currentRow, int rowCount);

// Every entry, anchored at the first, so that a Shift-click afterwards ranges from there.
Selection allSelected(const QList<DeviceFile>& files);

// Letters typed in quick succession add up to one name beginning; a pause starts a new one.
class TypeAhead {
public:
    static constexpr std::chrono::seconds pause{1};

    explicit TypeAhead(Clock& clock) : clock_(clock) {}

    // The beginning to look for once `text` has been typed.
    QString type(const QString& text);

private:
    Clock& clock_;
    QString typed_;
    std::optional<Clock::Instant> lastTypedAt_;
};
