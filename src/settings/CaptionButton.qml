// A small bordered button: an optional symbol and a caption-sized title.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: button

    property string symbol: ""

    implicitWidth: label.implicitWidth + 20
    implicitHeight: 26
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45
    Accessible.name: text
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    background: Rectangle {
        radius: 6
        color: button.down ? Theme.palette.border
                           : (button.hovered ? Theme.palette.surfaceSecondary : Theme.palette.surface)
        border.width: 1
        border.color: button.visualFocus ? Theme.palette.accent : Theme.palette.border
    }
    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 5

            SymbolIcon {
                visible: button.symbol.length > 0
                anchors.verticalCenter: parent.verticalCenter
                symbol: button.symbol
                size: 12
                tint: Theme.palette.textPrimary
            }
            Text {
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font.pixelSize: 12
                color: Theme.palette.textPrimary
            }
        }
    }
}
