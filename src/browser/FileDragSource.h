// Starts drags of the browser's items out of the window. Nothing is copied when a drag
// starts: the drop target names a folder, and the view model's drag session copies into it.
#pragma once

#include "device/model/DeviceFile.h"

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class FileBrowserViewModel;

class FileDragSource : public QObject {
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(
        FileBrowserViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)

public:
    explicit FileDragSource(QObject* parent = nullptr);

    FileBrowserViewModel* viewModel() const { return viewModel_; }
    void setViewModel(FileBrowserViewModel* viewModel);

    // Drags the row's item, or the whole selection when the row is part of it; returns when
    // the pointer is released. Without a connected phone it shows the disconnected alert
    // instead. Under Wayland nothing is dragged: every item would need its copy first.
    Q_INVOKABLE void dragRow(int row);

    // The items a drag from `row` carries, in list order.
    QList<DeviceFile> itemsDraggedFrom(int row) const;

signals:
    void viewModelChanged();

private:
    static QPixmap dragImage(const QList<DeviceFile>& items);

    QPointer<FileBrowserViewModel> viewModel_;
};
