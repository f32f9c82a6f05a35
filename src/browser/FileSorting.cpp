/*
 * Defines the browser's row order twice, once for whole lists and once per pair. sortedFiles
 * precomputes a collation key per name, stable-sorts indices, then moves the entries into place.
 * FileOrder compares names through its own StandardOrder on each call, which suits binary search
 * during insertion. Both put folders first, treat an absent size as 0 and an absent date as
 * oldest, and break ties by name ascending.
 */
#include "browser/FileSorting.h"

#include "device/commands/StandardOrder.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Needs only operator<, so sizes and dates alike give -1, 0 or 1.
template <typename Value> int threeWay(const Value& left, const Value& right) {
    return left < right ? -1 : (right < left ? 1 : 0);
}

} // namespace

QString sortFieldName(SortField field) {
    switch (field) {
    case SortField::name:
        return QStringLiteral("name");
    case SortField::size:
        return QStringLiteral("size");
    case SortField::modified:
        return QStringLiteral("modified");
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

std::optional<SortField> sortFieldNamed(const QString& name) {
    // Matching is exact and case-sensitive; an unknown name gives nullopt.
    for (const SortField field : {SortField::name, SortField::size, SortField::modified}) {
        if (sortFieldName(field) == name) {
            return field;
        }
    }
    return std::nullopt;
}

QList<DeviceFile> sortedFiles(QList<DeviceFile> files, SortOrder order) {
    // Collation keys once per entry: comparing names directly costs a collator call per
    // comparison, which is most of the time for tens of thousands of entries.
    const StandardOrder standardOrder;
    std::vector<QCollatorSortKey> nameKeys;
    nameKeys.reserve(files.size());
    for (const DeviceFile& file : files) {
        nameKeys.push_back(standardOrder.sortKey(file.name));
    }
    const auto byName = [&](qsizetype left, qsizetype right) {
        return nameKeys[left].compare(nameKeys[right]);
    };
    const auto byField = [&](qsizetype left, qsizetype right) {
        const DeviceFile& a = files.at(left);
        const DeviceFile& b = files.at(right);
        switch (order.field) {
        case SortField::name:
            return byName(left, right);
        case SortField::size:
            // An absent size counts as 0, so it sorts with empty files.
            return threeWay(a.size.value_or(0), b.size.value_or(0));
        case SortField::modified:
            // An absent date is the oldest of all.
            if (a.modifiedAt.has_value() != b.modifiedAt.has_value()) {
                return a.modifiedAt ? 1 : -1;
            }
            return a.modifiedAt ? threeWay(*a.modifiedAt, *b.modifiedAt) : 0;
        }
        return 0;
    };

    // Sorting indices lets the comparisons look up nameKeys by position, and each entry moves only
    // once, at the end.
    std::vector<qsizetype> positions(files.size());
    std::iota(positions.begin(), positions.end(), 0);
    std::stable_sort(positions.begin(), positions.end(), [&](qsizetype left, qsizetype right) {
        const bool leftIsFolder = files.at(left).isDirectory;
        if (leftIsFolder != files.at(right).isDirectory) {
            // Folders come before files in both directions, because ascending is not applied here.
            return leftIsFolder;
        }
        if (const int compared = byField(left, right); compared != 0) {
            // Descending by size puts 10 before 5; equal sizes fall through to the name.
            return order.ascending ? compared < 0 : compared > 0;
        }
        // The tie-break is not flipped by direction, so two equal sizes list "a" before "b" either
        // way.
        return byName(left, right) < 0;
    });

    QList<DeviceFile> sorted;
    sorted.reserve(files.size());
    for (const qsizetype position : positions) {
        // files is taken by value, so its entries can be moved out.
        sorted.append(std::move(files[position]));
    }
    return sorted;
}

bool FileOrder::lessThan(const DeviceFile& left, const DeviceFile& right) const {
    if (left.isDirectory != right.isDirectory) {
        return left.isDirectory;
    }
    int compared = 0;
    switch (order_.field) {
    case SortField::name:
        // Compares names directly, with one collator call per comparison, which suits placing a
        // few entries.
        compared = names_.compare(left.name, right.name);
        break;
    case SortField::size:
        compared = threeWay(left.size.value_or(0), right.size.value_or(0));
        break;
    case SortField::modified:
        if (left.modifiedAt.has_value() != right.modifiedAt.has_value()) {
            // As in sortedFiles, when one date is missing, that entry counts as older.
            compared = left.modifiedAt ? 1 : -1;
        } else if (left.modifiedAt) {
            compared = threeWay(*left.modifiedAt, *right.modifiedAt);
        }
        break;
    }
    if (compared != 0) {
        return order_.ascending ? compared < 0 : compared > 0;
    }
    return names_.compare(left.name, right.name) < 0;
}
