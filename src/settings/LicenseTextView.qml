// A long text in a monospaced font, selectable but not editable. It is laid out in blocks of
// lines, and only the blocks on screen exist, so a notice of hundreds of kilobytes opens at
// once and scrolls smoothly.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

ListView {
    id: list

    property var blocks: []

    model: blocks
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    header: Item { height: 12 }
    footer: Item { height: 12 }
    ScrollBar.vertical: AppScrollBar {}

    delegate: TextEdit {
        required property string modelData

        objectName: "licenseTextBlock"
        x: 12
        width: list.width - 24
        text: modelData
        readOnly: true
        selectByMouse: true
        persistentSelection: false
        textFormat: TextEdit.PlainText
        wrapMode: TextEdit.Wrap
        font.family: Qt.platform.os === "osx" ? "Menlo" : "monospace"
        font.pixelSize: 11
        color: Theme.palette.textPrimary
        selectionColor: Theme.palette.selection
        selectedTextColor: Theme.palette.textPrimary
    }
}
