// A segmented control: one segment per option, the chosen one raised.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

Rectangle {
    id: picker

    property var options: []
    property int currentIndex: 0
    signal selected(int index)

    implicitHeight: 30
    radius: 8
    color: Theme.palette.surfaceSecondary
    border.width: 1
    border.color: Theme.palette.border

    Row {
        anchors.fill: parent
        anchors.margins: 2

        Repeater {
            model: picker.options

            AbstractButton {
                id: segment

                required property string modelData
                required property int index

                objectName: "segment" + index
                width: (picker.width - 4) / picker.options.length
                height: parent.height
                focusPolicy: Qt.StrongFocus
                onClicked: picker.selected(index)
                Keys.onSpacePressed: picker.selected(index)

                background: Rectangle {
                    radius: 6
                    color: segment.index === picker.currentIndex ? Theme.palette.surface : "transparent"
                    border.width: segment.visualFocus ? 1 : 0
                    border.color: Theme.palette.accent
                }
                contentItem: Text {
                    text: segment.modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 12
                    font.weight: segment.index === picker.currentIndex ? Font.DemiBold : Font.Normal
                    color: Theme.palette.textPrimary
                }
            }
        }
    }
}
