// The browser's entries as a list model for QML: one role per field of an entry plus whether
// it is selected, so that a folder of tens of thousands of entries is drawn row by row
// without copying it into QML.
#pragma once

#include "browser/FileSorting.h"
#include "device/model/DeviceFile.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>
#include <QtQml/qqmlregistration.h>

class FileListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The browser view model owns its list of entries")

public:
    enum Role {
        nameRole = Qt::UserRole + 1,
        pathRole,
        isDirectoryRole,
        // Undefined when unknown.
        sizeRole,
        modifiedAtRole,
        isSelectedRole,
        // A search result's folder relative to where the search started: "" directly there,
        // "Camera/2024" deeper; undefined for entries of the folder shown.
        resultFolderRole,
    };
    Q_ENUM(Role)

    explicit FileListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<DeviceFile>& files() const { return files_; }
    // Replaces every entry (a new listing, a new order). `resultRoot` is the folder whose
    // descendants search results are, for their result folders; empty for a folder's entries.
    void setFiles(QList<DeviceFile> files, QString resultRoot = {});
    // Adds entries to a list in `order`, keeping it in that order: rows are inserted, never
    // reset, so rows on screen and their selection stay as they are.
    void insertInOrder(QList<DeviceFile> entries, const FileOrder& order);
    // Tells the rows whose selection changed.
    void setSelectedIDs(const QSet<QString>& selected);
    // The row of the entry with this path, or -1.
    int rowOf(const QString& path) const;
    // Type-ahead: the first row whose name starts with `prefix`, ignoring case; -1 for none.
    int rowOfNameStartingWith(const QString& prefix) const;

private:
    void indexRows();
    QVariant resultFolder(const QString& path) const;

    QList<DeviceFile> files_;
    // While entries are inserted: unused slots of files_ that rows skip.
    qsizetype gapStart_ = 0;
    qsizetype gapSize_ = 0;
    QString resultRoot_;
    QHash<QString, int> rows_;
    QSet<QString> selected_;
};
