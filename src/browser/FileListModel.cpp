#include "browser/FileListModel.h"

#include <algorithm>

FileListModel::FileListModel(QObject* parent) : QAbstractListModel(parent) {}

int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(files_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const DeviceFile& file = files_.at(index.row());
    switch (role) {
    case nameRole:
        return file.name;
    case pathRole:
        return file.path;
    case isDirectoryRole:
        return file.isDirectory;
    case sizeRole:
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
    std::stable_sort(entries.begin(), entries.end(), order);
    // Entries that go to the same place form one run of rows; each run's place is found
    // before anything moves, and the last run goes in first so the others' places hold.
    struct Run {
        qsizetype row;
        qsizetype first;
        qsizetype count;
    };
    QList<Run> runs;
    for (qsizetype entry = 0; entry < entries.size(); ++entry) {
        const qsizetype row =
            std::upper_bound(files_.cbegin(), files_.cend(), entries.at(entry), order) -
            files_.cbegin();
        if (!runs.isEmpty() && runs.last().row == row) {
            ++runs.last().count;
        } else {
            runs.append({row, entry, 1});
        }
    }
    for (auto run = runs.crbegin(); run != runs.crend(); ++run) {
        beginInsertRows({}, int(run->row), int(run->row + run->count - 1));
        files_.insert(run->row, run->count, DeviceFile());
        std::move(entries.begin() + run->first, entries.begin() + run->first + run->count,
                  files_.begin() + run->row);
        endInsertRows();
    }
    indexRows();
}

QVariant FileListModel::resultFolder(const QString& path) const {
    if (resultRoot_.isEmpty()) {
        return {};
    }
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString parent = path.left(std::max<qsizetype>(slash, 0));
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
    const QSet<QString> changed = (selected_ - selected) + (selected - selected_);
    selected_ = selected;
    for (const QString& path : changed) {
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
    for (int row = 0; row < files_.size(); ++row) {
        if (files_.at(row).name.startsWith(prefix, Qt::CaseInsensitive)) {
            return row;
        }
    }
    return -1;
}
