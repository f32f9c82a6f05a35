// The order of the browser's rows: folders first in both directions, then by the chosen
// field, ties by name ascending whatever the direction.
#pragma once

#include "device/commands/StandardOrder.h"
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

// The same order one pair at a time, for placing a few entries into a list already in it.
class FileOrder {
public:
    explicit FileOrder(SortOrder order) : order_(order) {}
    bool lessThan(const DeviceFile& left, const DeviceFile& right) const;
    bool operator()(const DeviceFile& left, const DeviceFile& right) const {
        return lessThan(left, right);
    }

private:
    SortOrder order_;
    StandardOrder names_;
};
