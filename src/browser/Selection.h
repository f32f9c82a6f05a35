// What a click does to the selection: Shift selects the range from the anchor, Command (Ctrl
// off macOS) toggles one entry, a plain click selects only the clicked entry.
#pragma once

#include "device/model/DeviceFile.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct Selection {
    QSet<QString> ids;
    // The path that anchors range selection.
    std::optional<QString> anchor;

    bool operator==(const Selection&) const = default;
};

// Qt reports macOS's Command key as Control, so `toggle` is Qt::ControlModifier everywhere.
Selection selectionAfterClick(const QList<DeviceFile>& files, const Selection& current,
                              const DeviceFile& clicked, bool extendRange, bool toggle);
