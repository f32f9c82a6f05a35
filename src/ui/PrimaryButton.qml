// The screen's main action: white title on the accent colour, a spinner while busy, grey and
// inert while disabled.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

AbstractButton {
    id: button

    property string title
    property string symbol: ""
    property bool isLoading: false
    property bool isDisabled: false

    enabled: !isDisabled && !isLoading
    implicitHeight: label.implicitHeight + 20
    implicitWidth: label.implicitWidth + 32
    hoverEnabled: true
    Accessible.name: title

    background: Rectangle {
        radius: 8
        color: button.isDisabled ? Qt.rgba(0.5, 0.5, 0.55, 0.35)
                                 : (button.hovered || button.down ? Theme.palette.accentHover : Theme.palette.accent)
    }

    contentItem: Item {
        Row {
            id: label
            anchors.centerIn: parent
            spacing: 8

            Spinner {
                objectName: "primaryButtonSpinner"
                visible: button.isLoading
                tint: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
            SymbolIcon {
                visible: !button.isLoading && button.symbol.length > 0
                symbol: button.symbol
                tint: "white"
                size: 14
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                textFormat: Text.PlainText
                text: button.title
                color: "white"
                font.pixelSize: 13
                font.weight: Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
