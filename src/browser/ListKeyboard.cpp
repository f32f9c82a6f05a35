/*
 * Keyboard helpers for the list: row movement for the arrow, Home and End keys, select-all, and
 * type-ahead text that builds up until a pause.
 */
#include "browser/ListKeyboard.h"

#include <QtCore/qnamespace.h>

#include <algorithm>

std::optional<int> rowAfterKey(int key, int currentRow, int rowCount) {
    if (rowCount < 1) {
        return std::nullopt;
    }
    const int last = rowCount - 1;
    switch (key) {
    case Qt::Key_Up:
        // Clamping keeps Up at row 0, and with currentRow at −1 it lets Down land on row 0.
        return std::clamp(currentRow - 1, 0, last);
    case Qt::Key_Down:
        return std::clamp(currentRow + 1, 0, last);
    case Qt::Key_Home:
        return 0;
    case Qt::Key_End:
        return last;
    default:
        // Other keys give nullopt, leaving them to the caller.
        return std::nullopt;
    }
}

Selection allSelected(const QList<DeviceFile>& files) {
    if (files.isEmpty()) {
        return {};
    }
    // The first entry's path fills the selection's second field.
    Selection all{{}, files.first().path};
    for (const DeviceFile& file : files) {
        all.ids.insert(file.path);
    }
    return all;
}

QString TypeAhead::type(const QString& text) {
    const Clock::Instant now = clock_.now();
    // The pause counts from the last keystroke, so typing "c" then "a" quickly gives "ca", and a
    // later "b" after the pause starts again with "b".
    if (!lastTypedAt_ || now - *lastTypedAt_ >= pause) {
        typed_.clear();
    }
    lastTypedAt_ = now;
    typed_ += text;
    return typed_;
}
