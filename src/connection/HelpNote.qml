// A tinted note of the debugging help: a symbol beside a paragraph.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui

Rectangle {
    id: note

    property string symbol
    property string text
    property color tint: Theme.palette.accent
    property real tintOpacity: 0.09

    implicitHeight: label.implicitHeight + 24
    radius: 8
    color: Qt.rgba(tint.r, tint.g, tint.b, tintOpacity)

    SymbolIcon {
        id: icon
        x: 12
        y: 13
        symbol: note.symbol
        size: 15
        tint: note.tint
    }
    Text {
        id: label
        textFormat: Text.PlainText
        x: 12 + 15 + 10
        y: 12
        width: note.width - x - 12
        text: note.text
        wrapMode: Text.Wrap
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.palette.textPrimary
    }
}
