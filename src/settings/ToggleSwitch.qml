// An on/off switch without a label: a capsule in the accent colour while on.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

AbstractButton {
    id: toggle

    checkable: true
    implicitWidth: 38
    implicitHeight: 22
    focusPolicy: Qt.StrongFocus
    Keys.onSpacePressed: toggle.toggle()

    background: Rectangle {
        radius: height / 2
        color: toggle.checked ? Theme.palette.accent : Theme.palette.border
        border.width: toggle.visualFocus ? 2 : 0
        border.color: Theme.palette.accentHover

        Behavior on color {
            ColorAnimation { duration: 120 }
        }
    }
    contentItem: Item {
        Rectangle {
            width: toggle.height - 4
            height: width
            radius: width / 2
            y: 2
            x: toggle.checked ? toggle.width - width - 2 : 2
            color: "white"

            Behavior on x {
                NumberAnimation { duration: 120 }
            }
        }
    }
}
