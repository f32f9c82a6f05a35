// A picker that shows its choice and opens a menu of the options.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: picker

    property var options: []
    property int currentIndex: 0
    signal selected(int index)

    implicitHeight: 26
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    onClicked: menu.open()
    Keys.onSpacePressed: menu.open()

    background: Rectangle {
        radius: 6
        color: picker.hovered ? Theme.palette.surfaceSecondary : Theme.palette.surface
        border.width: 1
        border.color: picker.visualFocus ? Theme.palette.accent : Theme.palette.border
    }
    contentItem: Item {
        Text {
            objectName: "menuPickerValue"
            textFormat: Text.PlainText
            anchors.left: parent.left
            anchors.leftMargin: 9
            anchors.right: chevron.left
            anchors.verticalCenter: parent.verticalCenter
            text: picker.options[picker.currentIndex] ?? ""
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Theme.palette.textPrimary
        }
        SymbolIcon {
            id: chevron
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            symbol: "chevron.down"
            size: 9
            tint: Theme.palette.textSecondary
        }
    }

    Popup {
        id: menu
        y: picker.height + 2
        width: picker.width
        padding: 4

        background: Rectangle {
            radius: 7
            color: Theme.palette.surface
            border.width: 1
            border.color: Theme.palette.border
        }

        contentItem: Column {
            Repeater {
                model: picker.options

                AbstractButton {
                    id: option

                    required property string modelData
                    required property int index

                    objectName: "menuPickerOption" + index
                    width: menu.availableWidth
                    implicitHeight: 24
                    hoverEnabled: true
                    onClicked: {
                        menu.close()
                        picker.selected(index)
                    }

                    background: Rectangle {
                        radius: 5
                        color: option.hovered ? Theme.palette.accent : "transparent"
                    }
                    contentItem: Text {
                        leftPadding: 6
                        text: option.modelData
                        verticalAlignment: Text.AlignVCenter
                        font.pixelSize: 12
                        font.weight: option.index === picker.currentIndex ? Font.DemiBold : Font.Normal
                        color: option.hovered ? "white" : Theme.palette.textPrimary
                    }
                }
            }
        }
    }
}
