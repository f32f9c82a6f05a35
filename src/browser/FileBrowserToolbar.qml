// The file actions (back, refresh, upload, download, new folder, details, rename, delete) and
// the search field.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui

Rectangle {
    id: toolbar

    property bool canNavigateUp: false
    property bool hasSelection: false
    property bool hasSingleSelection: false
    property bool isInspectorPresented: false
    property string searchText
    property bool isSearching: false
    signal back
    signal refresh
    signal upload
    signal download
    signal newFolder
    signal toggleInspector
    signal rename
    signal deleteSelection
    signal searchEdited(string text)
    signal searchCancelled
    signal searchLeft

    function focusSearch() {
        searchField.focusSearch()
    }

    // Where the titles do not all fit (a narrow window with the inspector open), every button
    // gives up the same share of its width and its title is elided.
    readonly property real squeeze: {
        let natural = 0
        for (let index = 0; index < buttons.children.length; ++index)
            natural += buttons.children[index].implicitWidth
        const available = searchField.x - buttons.x * 2 - buttons.spacing * (buttons.children.length - 1)
        return natural > 0 ? Math.min(1, available / natural) : 1
    }

    implicitHeight: 68
    color: Theme.palette.surface

    Row {
        id: buttons
        anchors.verticalCenter: parent.verticalCenter
        x: 12
        spacing: 4

        ToolbarButton {
            width: implicitWidth * toolbar.squeeze
            objectName: "backButton"
            symbol: "chevron.left"
            text: Language.text("Назад", "Back")
            enabled: toolbar.canNavigateUp
            onClicked: toolbar.back()
        }
        ToolbarButton {
            width: implicitWidth * toolbar.squeeze
            objectName: "refreshButton"
            symbol: "arrow.clockwise"
            text: Language.text("Обновить", "Refresh")
            onClicked: toolbar.refresh()
        }
        ToolbarButton {
            width: implicitWidth * toolbar.squeeze
            objectName: "uploadButton"
            symbol: "square.and.arrow.down"
            text: Language.text("На устройство", "Upload")
            onClicked: toolbar.upload()
        }
        ToolbarButton {
            width: implicitWidth * toolbar.squeeze
            objectName: "downloadButton"
            symbol: "square.and.arrow.up"
            text: Language.pair(HostTexts.pair(HostTexts.DownloadButton))
            enabled: toolbar.hasSelection
            onClicked: toolbar.download()
        }
        ToolbarButton {
            width: implicitWidth * toolbar.squeeze
            objectName: "newFolderButton"
            symbol: "folder.badge.plus"
            text: Language.text("Новая папка", "New folder")
            onClicked: toolbar.newFolder()
        }
        ToolbarButton {
            width: implicitWidth * toolbar.squeeze
            objectName: "detailsButton"
            symbol: "sidebar.trailing"
            text: Language.text("Сведения", "Details")
            isActive: toolbar.isInspectorPresented
            onClicked: toolbar.toggleInspector()
        }
        ToolbarButton {
            width: implicitWidth * toolbar.squeeze
            objectName: "renameButton"
            symbol: "pencil"
            text: Language.text("Переименовать", "Rename")
            enabled: toolbar.hasSingleSelection
            onClicked: toolbar.rename()
        }
        ToolbarButton {
            width: implicitWidth * toolbar.squeeze
            objectName: "deleteButton"
            symbol: "trash"
            text: Language.text("Удалить", "Delete")
            enabled: toolbar.hasSelection
            onClicked: toolbar.deleteSelection()
        }
    }

    SearchField {
        id: searchField
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 12
        width: Math.min(implicitWidth, toolbar.width * 0.3)
        searchText: toolbar.searchText
        isSearching: toolbar.isSearching
        onEdited: text => toolbar.searchEdited(text)
        onCancelled: toolbar.searchCancelled()
        onToList: toolbar.searchLeft()
    }

    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.palette.border
    }
}
