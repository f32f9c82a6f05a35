/*
 * Holds the entries in files_ and serves them to QML by role, with a path-to-row hash for lookups
 * and a set of selected paths. setFiles replaces everything with a model reset. insertInOrder adds
 * entries with row insertions, and while it runs a gap of unused slots inside files_ is hidden
 * from rowCount and data. The hash is rebuilt after either of these, and setSelectedIDs signals
 * only the rows whose selection flipped.
 */
#include "browser/FileListModel.h"

#include <algorithm>
#include <vector>

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
    // While insertInOrder runs, files_ holds gapSize_ empty slots that are not rows.
    return parent.isValid() ? 0 : int(files_.size() - gapSize_);
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const int row = index.row();
    // Rows at or after the gap read past it: with the gap at slot 2 and a size of 1, row 2 reads
    // slot 3.
    const DeviceFile& file = files_.at(row < gapStart_ ? row : row + gapSize_);
    switch (role) {
    case nameRole:
        return file.name;
    case pathRole:
        return file.path;
    case isDirectoryRole:
        return file.isDirectory;
    case sizeRole:
        // An absent size or date returns an invalid QVariant, which QML sees as undefined.
        return file.size ? QVariant(*file.size) : QVariant();
    case modifiedAtRole:
        return file.modifiedAt ? QVariant(*file.modifiedAt) : QVariant();
    case isSelectedRole:
        return selected_.contains(file.path);
    case resultFolderRole:
        return resultFolder(file.path);
    default:
        return {};
    }
}

QHash<int, QByteArray> FileListModel::roleNames() const {
    return {{nameRole, "name"},
            {pathRole, "path"},
            {isDirectoryRole, "isDirectory"},
            {sizeRole, "size"},
            {modifiedAtRole, "modifiedAt"},
            {isSelectedRole, "isSelected"},
            {resultFolderRole, "resultFolder"}};
}

void FileListModel::setFiles(QList<DeviceFile> files, QString resultRoot) {
    beginResetModel();
    files_ = std::move(files);
    resultRoot_ = std::move(resultRoot);
    indexRows();
    endResetModel();
}

void FileListModel::insertInOrder(QList<DeviceFile> entries, const FileOrder& order) {
    if (entries.isEmpty()) {
        return;
    }
    // Sorted entries get their places in ascending order, so entries with equal places form
    // adjacent runs.
    std::stable_sort(entries.begin(), entries.end(), order);
    // Each entry's place among the rows as they are, found before anything moves.
    std::vector<qsizetype> places(entries.size());
    for (qsizetype entry = 0; entry < entries.size(); ++entry) {
        // upper_bound puts an entry after any existing rows that compare equal to it.
        places[entry] = std::upper_bound(files_.cbegin(), files_.cend(), entries.at(entry), order) -
                        files_.cbegin();
    }
    // Entries with the same place go in as one run of rows, the last run first. The unused
    // slots at the end form a gap that moves to each run's place, so every row moves once
    // however many runs there are, and the rows read around the gap are whole after each run.
    gapStart_ = files_.size();
    gapSize_ = entries.size();
    files_.resize(files_.size() + gapSize_);
    // Take rows [A, C, E] and entries B and D with places 1 and 2. The list grows to [A, C, E, _,
    // _]. The run {D} moves E to slot 4 and D into slot 3, leaving a one-slot gap at 2. The run
    // {B} then moves C to slot 2 and B into slot 1. Going from the last place keeps every earlier
    // place pointing at rows not yet moved.
    for (qsizetype end = entries.size(); end > 0;) {
        const qsizetype row = places[end - 1];
        qsizetype first = end - 1;
        while (first > 0 && places[first - 1] == row) {
            --first;
        }
        const qsizetype count = end - first;
        beginInsertRows({}, int(row), int(row + count - 1));
        // Rows from the run's place up to the gap slide right by the gap's size, leaving the gap's
        // slots just before them.
        std::move_backward(files_.begin() + row, files_.begin() + gapStart_,
                           files_.begin() + gapStart_ + gapSize_);
        // The run fills the last count slots of the gap, so what remains of the gap starts at the
        // run's place.
        std::move(entries.begin() + first, entries.begin() + end,
                  files_.begin() + row + gapSize_ - count);
        gapStart_ = row;
        gapSize_ -= count;
        endInsertRows();
        end = first;
    }
    // The path hash is rebuilt only here, after all runs.
    indexRows();
}

QVariant FileListModel::resultFolder(const QString& path) const {
    if (resultRoot_.isEmpty()) {
        return {};
    }
    // With root "/DCIM", "/DCIM/Camera/2024/a.jpg" gives "Camera/2024". "/DCIM/a.jpg" has parent
    // "/DCIM", which lacks the trailing slash, so it gives an empty string, as does any path
    // outside the root.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = path.left(std::max<qsizetype>(slash, 0));
    // A root of "/" already ends in a slash, so the slash is not doubled.
    const QString prefix =
        resultRoot_ == QLatin1String("/") ? resultRoot_ : resultRoot_ + QLatin1Char('/');
    return parent.startsWith(prefix) ? parent.mid(prefix.size()) : QString();
}

void FileListModel::indexRows() {
    rows_.clear();
    rows_.reserve(files_.size());
    for (int row = 0; row < files_.size(); ++row) {
        rows_.insert(files_.at(row).path, row);
    }
}

void FileListModel::setSelectedIDs(const QSet<QString>& selected) {
    // The symmetric difference: only the paths that entered or left the selection.
    const QSet<QString> changed = (selected_ - selected) + (selected - selected_);
    selected_ = selected;
    for (const QString& path : changed) {
        // Selected paths that are not in the list have no row and are skipped.
        if (const int row = rowOf(path); row >= 0) {
            const QModelIndex cell = index(row);
            emit dataChanged(cell, cell, {isSelectedRole});
        }
    }
}

int FileListModel::rowOf(const QString& path) const {
    return rows_.value(path, -1);
}

int FileListModel::rowOfNameStartingWith(const QString& prefix) const {
    // Scans in list order, so the topmost match wins.
    for (int row = 0; row < files_.size(); ++row) {
        if (files_.at(row).name.startsWith(prefix, Qt::CaseInsensitive)) {
            return row;
        }
    }
    return -1;
}
