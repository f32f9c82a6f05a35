// The square at the start of a row: the photo's thumbnail once it has loaded, otherwise the
// file's kind as a symbol, a folder in the accent colour.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Browser

Rectangle {
    id: thumbnail

    property var viewModel: null
    property string name
    property string path
    property bool isDirectory: false
    property var size
    property var modifiedAt
    // At least a sliver of the row is on screen.
    property bool isVisible: false
    property real interfaceScale: 1

    width: 28 * interfaceScale
    height: 28 * interfaceScale
    radius: 5 * interfaceScale
    color: Theme.palette.surfaceSecondary

    FileThumbnailLoader {
        id: loader
        viewModel: thumbnail.viewModel
        path: thumbnail.path
        isDirectory: thumbnail.isDirectory
        size: thumbnail.size
        modifiedAt: thumbnail.modifiedAt
        isVisible: thumbnail.isVisible
    }

    SymbolIcon {
        visible: !picture.hasImage
        anchors.centerIn: parent
        symbol: EntryPresentation.symbolName(thumbnail.name, thumbnail.isDirectory)
        size: 16 * thumbnail.interfaceScale
        tint: thumbnail.isDirectory ? Theme.palette.accent : Theme.palette.textSecondary
    }

    FileImageView {
        id: picture
        objectName: "rowThumbnail"
        anchors.fill: parent
        visible: hasImage
        fills: true
        radius: thumbnail.radius
        image: loader.image
    }
}
