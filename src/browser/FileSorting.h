// The order of the browser's rows: folders first in both directions, then by the chosen
// field, ties by name ascending whatever the direction.
#pragma once

#include "device/model/DeviceFile.h"

#include <QList>
#include <QString>

#include <optional>

enum class SortField { name, size, modified };

// "name", "size", "modified": how views name the fields.
QString sortFieldName(SortField field);
std::optional<SortField> sortFieldNamed(const QString& name);

struct SortOrder {
    SortField field = SortField::name;
    bool ascending = true;

    bool operator==(const SortOrder&) const = default;
};

// A stable sort. Safe on any thread: it builds its own collator.
QList<DeviceFile> sortedFiles(QList<DeviceFile> files, SortOrder order);
