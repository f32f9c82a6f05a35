// A sheet: a modal card over the window's content. Its owner opens and closes it; the card
// itself never closes on a click outside.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

Popup {
    id: sheet

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    padding: 0

    Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, Theme.dark ? 0.45 : 0.22)
    }

    background: Rectangle {
        radius: 12
        color: Theme.palette.windowBackground
        border.width: 1
        border.color: Theme.palette.border
    }

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }
}
