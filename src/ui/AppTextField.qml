// A rounded-border text field in the palette's colours.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

TextField {
    id: field

    implicitHeight: 30
    font.pixelSize: 13
    color: Theme.palette.textPrimary
    placeholderTextColor: Theme.palette.textSecondary
    selectionColor: Theme.palette.accent
    selectedTextColor: "white"
    leftPadding: 9
    rightPadding: 9
    selectByMouse: true

    background: Rectangle {
        radius: 7
        color: Theme.palette.surface
        border.width: field.activeFocus ? 2 : 1
        border.color: field.activeFocus ? Theme.palette.accent : Theme.palette.border
    }
}
