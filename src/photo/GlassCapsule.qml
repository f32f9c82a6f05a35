// The translucent capsule behind the floating header's pieces: `surface` at 82 %, a thin
// `border` outline and a soft shadow below.
import QtQuick
import Pavrel.Interface

Item {
    id: capsule

    property real radius: height / 2
    default property alias content: body.data

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 2
        anchors.bottomMargin: -2
        radius: capsule.radius
        color: Qt.rgba(0, 0, 0, 0.14)
    }
    Rectangle {
        id: body
        anchors.fill: parent
        radius: capsule.radius
        color: Qt.rgba(Theme.palette.surface.r, Theme.palette.surface.g, Theme.palette.surface.b, 0.82)
        border.width: 1
        border.color: Qt.rgba(Theme.palette.border.r, Theme.palette.border.g, Theme.palette.border.b, 0.8)
    }
}
