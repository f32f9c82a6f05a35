// The sidebar: the standard locations and, when there are any, the favourites. The active
// row is the location that holds the folder shown most closely.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

Rectangle {
    id: sidebar

    property var locations: []
    property var favorites: []
    property var unavailableFavoritePaths: []
    property string currentPath
    signal selectLocation(string path)
    signal removeFavorite(string path)

    // Of the locations that hold the current path, the longest; the first on equal lengths.
    readonly property string activePath: {
        let best = ""
        const candidates = locations.concat(favorites)
        for (const candidate of candidates) {
            const path = candidate.path
            const holds = currentPath === path || currentPath.startsWith(path + "/")
            if (holds && path.length > best.length)
                best = path
        }
        return best
    }
    // Which list the active row belongs to: a standard location wins over an equal favourite.
    readonly property bool activeIsStandard: locations.some(location => location.path === activePath)

    implicitWidth: 220
    color: Theme.palette.sidebarBackground

    Rectangle {
        anchors.right: parent.right
        width: 1
        height: parent.height
        color: Theme.palette.border
    }

    Flickable {
        anchors.fill: parent
        anchors.rightMargin: 1
        contentHeight: column.implicitHeight + 20
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            x: 10
            width: parent.width - 20
            spacing: 8

            SidebarSectionHeader {
                text: Language.text("Файлы", "Files")
            }
            Repeater {
                model: sidebar.locations
                SidebarRow {
                    required property var modelData
                    objectName: "sidebarLocation"
                    width: column.width
                    symbol: modelData.icon
                    title: modelData.title
                    isActive: sidebar.activeIsStandard && modelData.path === sidebar.activePath
                    onClicked: sidebar.selectLocation(modelData.path)
                }
            }
            SidebarSectionHeader {
                visible: sidebar.favorites.length > 0
                text: Language.text("Избранное", "Favorites")
            }
            Repeater {
                model: sidebar.favorites
                SidebarRow {
                    id: favoriteRow
                    required property var modelData
                    objectName: "sidebarFavorite"
                    width: column.width
                    symbol: modelData.icon
                    title: modelData.title
                    subtitle: modelData.path
                    isUnavailable: sidebar.unavailableFavoritePaths.indexOf(modelData.path) >= 0
                    isActive: !sidebar.activeIsStandard && modelData.path === sidebar.activePath
                    onClicked: sidebar.selectLocation(modelData.path)
                    onContextMenuRequested: favoriteMenu.popup()

                    Menu {
                        id: favoriteMenu
                        MenuItem {
                            text: Language.text("Убрать из избранного", "Remove from Favorites")
                            onTriggered: sidebar.removeFavorite(favoriteRow.modelData.path)
                        }
                    }
                }
            }
        }
    }
}
