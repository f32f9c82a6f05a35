// The file actions: back, refresh, upload, download, new folder, details, rename, delete.
import QtQuick
import Pavrel.Ui

Rectangle {
    id: toolbar

    property bool canNavigateUp: false
    property bool hasSelection: false
    property bool hasSingleSelection: false
    property bool isInspectorPresented: false
    signal back
    signal refresh
    signal upload
    signal download
    signal newFolder
    signal toggleInspector
    signal rename
    signal deleteSelection

    implicitHeight: 68
    color: Theme.palette.surface

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        spacing: 4

        ToolbarButton {
            objectName: "backButton"
            symbol: "chevron.left"
            text: Language.text("Назад", "Back")
            enabled: toolbar.canNavigateUp
            onClicked: toolbar.back()
        }
        ToolbarButton {
            objectName: "refreshButton"
            symbol: "arrow.clockwise"
            text: Language.text("Обновить", "Refresh")
            onClicked: toolbar.refresh()
        }
        ToolbarButton {
            objectName: "uploadButton"
            symbol: "square.and.arrow.down"
            text: Language.text("На устройство", "Upload")
            onClicked: toolbar.upload()
        }
        ToolbarButton {
            objectName: "downloadButton"
            symbol: "square.and.arrow.up"
            text: Language.pair(HostTexts.pair(HostTexts.DownloadButton))
            enabled: toolbar.hasSelection
            onClicked: toolbar.download()
        }
        ToolbarButton {
            objectName: "newFolderButton"
            symbol: "folder.badge.plus"
            text: Language.text("Новая папка", "New folder")
            onClicked: toolbar.newFolder()
        }
        ToolbarButton {
            objectName: "detailsButton"
            symbol: "sidebar.trailing"
            text: Language.text("Сведения", "Details")
            isActive: toolbar.isInspectorPresented
            onClicked: toolbar.toggleInspector()
        }
        ToolbarButton {
            objectName: "renameButton"
            symbol: "pencil"
            text: Language.text("Переименовать", "Rename")
            enabled: toolbar.hasSingleSelection
            onClicked: toolbar.rename()
        }
        ToolbarButton {
            objectName: "deleteButton"
            symbol: "trash"
            text: Language.text("Удалить", "Delete")
            enabled: toolbar.hasSelection
            onClicked: toolbar.deleteSelection()
        }
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.palette.border
    }
}
