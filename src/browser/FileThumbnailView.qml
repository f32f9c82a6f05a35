// The square at the start of a row: the file's kind as a symbol, a folder in the accent colour.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Browser

Rectangle {
    id: thumbnail

    property string name
    property bool isDirectory: false
    property real interfaceScale: 1

    width: 28 * interfaceScale
    height: 28 * interfaceScale
    radius: 5 * interfaceScale
    color: Theme.palette.surfaceSecondary

    SymbolIcon {
        anchors.centerIn: parent
        symbol: FileTexts.symbolName(thumbnail.name, thumbnail.isDirectory)
        size: 16 * thumbnail.interfaceScale
        tint: thumbnail.isDirectory ? Theme.palette.accent : Theme.palette.textSecondary
    }
}
