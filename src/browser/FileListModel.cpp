#include "browser/FileListModel.h"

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
            {isSelectedRole, "isSelected"}};
}

void FileListModel::setFiles(QList<DeviceFile> files) {
    beginResetModel();
    files_ = std::move(files);
    rows_.clear();
    rows_.reserve(files_.size());
    for (int row = 0; row < files_.size(); ++row) {
        rows_.insert(files_.at(row).path, row);
    }
    endResetModel();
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
