/*
 * Turns a click into the next selection. The anchor is looked up by path and the clicked entry by
 * equality, both in `files` order. A range replaces the old selection and keeps the old anchor. A
 * toggle or a plain click moves the anchor to the clicked path.
 */
#include "browser/Selection.h"

#include <algorithm>

Selection selectionAfterClick(const QList<DeviceFile>& files, const Selection& current,
                              const DeviceFile& clicked, bool extendRange, bool toggle) {
    // If the anchor path or the clicked entry is no longer in `files`, the range is skipped and
    // the click falls through to toggle or plain handling.
    if (extendRange && current.anchor) {
        const auto anchor = std::find_if(files.begin(), files.end(), [&](const DeviceFile& file) {
            return file.path == *current.anchor;
        });
        const auto target = std::find(files.begin(), files.end(), clicked);
        if (anchor != files.end() && target != files.end()) {
            // minmax orders the two iterators, so the range is the same whether the click lands
            // above or below the anchor.
            const auto [first, last] = std::minmax(anchor, target);
            Selection range{{}, current.anchor};
            for (auto entry = first; entry <= last; ++entry) {
                range.ids.insert(entry->path);
            }
            return range;
        }
    }
    if (toggle) {
        // The anchor moves to the clicked path even when this click deselects it.
        Selection toggled{current.ids, clicked.path};
        if (!toggled.ids.remove(clicked.path)) {
            toggled.ids.insert(clicked.path);
        }
        return toggled;
    }
    return {{clicked.path}, clicked.path};
}
