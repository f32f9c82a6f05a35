// A button of an alert or a sheet: bordered, or filled with the accent colour when it is the
// default action, or red text when it destroys something.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

AbstractButton {
    id: button

    property bool isDefault: false
    property bool isDestructive: false
    property real minimumWidth: 0

    implicitWidth: Math.max(minimumWidth, label.implicitWidth + 28)
    implicitHeight: 30
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    opacity: enabled ? 1 : 0.45

    background: Rectangle {
        radius: 7
        color: button.isDefault ? (button.down || button.hovered ? Theme.palette.accentHover : Theme.palette.accent)
                                : (button.down ? Theme.palette.border : Theme.palette.surface)
        border.width: button.isDefault ? 0 : 1
        border.color: button.visualFocus ? Theme.palette.accent : Theme.palette.border
    }
    contentItem: Text {
        id: label
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 13
        font.weight: button.isDefault ? Font.DemiBold : Font.Normal
        color: button.isDefault ? "white" : (button.isDestructive ? Theme.palette.disconnected : Theme.palette.textPrimary)
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
