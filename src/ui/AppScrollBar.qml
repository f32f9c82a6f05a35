// The application's scroller: always shown, no track, a rounded knob in the palette's
// scrollbar colour inset from the edge.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

ScrollBar {
    id: bar

    policy: ScrollBar.AlwaysOn
    implicitWidth: 11
    implicitHeight: 11
    padding: 0
    minimumSize: 0.06
    visible: size < 1

    background: Item {}
    contentItem: Item {
        implicitWidth: 11
        implicitHeight: 11

        Rectangle {
            objectName: "scrollerKnob"
            anchors.fill: parent
            anchors.leftMargin: bar.vertical ? 2.5 : 2
            anchors.rightMargin: bar.vertical ? 2.5 : 2
            anchors.topMargin: bar.vertical ? 2 : 2.5
            anchors.bottomMargin: bar.vertical ? 2 : 2.5
            radius: 4
            color: Theme.palette.scrollbar
            visible: height > 0
        }
    }
}
