// The plain button of the update dialog: its title across the available width on a bordered
// rounded rectangle.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

AbstractButton {
    id: button

    implicitHeight: label.implicitHeight + 20
    implicitWidth: label.implicitWidth + 32
    hoverEnabled: true
    Accessible.name: text

    background: Rectangle {
        radius: 8
        color: button.down || button.hovered ? Theme.palette.border : Theme.palette.surfaceSecondary
        border.width: 1
        border.color: Theme.palette.border
    }
    contentItem: Text {
        id: label
        text: button.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 13
        font.weight: Font.Medium
        color: Theme.palette.textPrimary
    }
}
