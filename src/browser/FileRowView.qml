// One entry of the file list: thumbnail, name, size and date, on the selection colour when
// selected; a search result shows its folder under its name. It only draws; the list
// handles clicks.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Browser

Rectangle {
    id: row

    // Gives the row's photo thumbnail; none draws only the symbol.
    property var viewModel: null
    property string name
    property string path
    property bool isDirectory: false
    property var size
    property var modifiedAt
    property bool isSelected: false
    // A search result's folder relative to where the search started; undefined for an entry
    // of the folder shown.
    property var resultFolder
    // At least a sliver of the row is on screen; only such rows load thumbnails.
    property bool isVisible: false
    property real interfaceScale: 1

    height: 42 * interfaceScale
    radius: 6
    color: isSelected ? Theme.palette.selection : "transparent"

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 12 * row.interfaceScale
        width: parent.width - 24 * row.interfaceScale
        spacing: 12 * row.interfaceScale

        FileThumbnailView {
            anchors.verticalCenter: parent.verticalCenter
            viewModel: row.viewModel
            name: row.name
            path: row.path
            isDirectory: row.isDirectory
            size: row.size
            modifiedAt: row.modifiedAt
            isVisible: row.isVisible
            interfaceScale: row.interfaceScale
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (28 + 100 + 180 + 36) * row.interfaceScale
            Text {
                objectName: "fileRowName"
                textFormat: Text.PlainText
                width: parent.width
                elide: Text.ElideRight
                text: row.name
                font.pixelSize: 13 * row.interfaceScale
                color: Theme.palette.textPrimary
            }
            Text {
                objectName: "fileRowFolder"
                textFormat: Text.PlainText
                visible: row.resultFolder !== undefined && row.resultFolder !== null
                width: parent.width
                elide: Text.ElideMiddle
                text: !visible ? "" : row.resultFolder === "" ? Language.text("В этой папке", "In this folder")
                                                              : row.resultFolder
                font.pixelSize: 10 * row.interfaceScale
                color: Theme.palette.textSecondary
            }
        }
        Text {
            objectName: "fileRowSize"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: 100 * row.interfaceScale
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            text: row.isDirectory || row.size === undefined || row.size === null ? "—" : Format.byteCount(row.size)
            font.pixelSize: 13 * row.interfaceScale
            color: Theme.palette.textSecondary
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: 180 * row.interfaceScale
            horizontalAlignment: Text.AlignRight
            elide: Text.ElideRight
            text: FileTexts.modificationText(row.modifiedAt)
            font.pixelSize: 13 * row.interfaceScale
            color: Theme.palette.textSecondary
        }
    }
}
