// A link-style button: an optional symbol and a title in the accent colour, underlined while
// the pointer is over it.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: link

    property string symbol: ""

    implicitWidth: label.implicitWidth + 4
    implicitHeight: 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Item {}
    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 4

            SymbolIcon {
                visible: link.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                symbol: link.symbol
                size: 12
                tint: Theme.palette.accent
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: link.text
                font.pixelSize: 12
                font.underline: link.hovered || link.visualFocus
                color: Theme.palette.accent
            }
        }
    }
}
