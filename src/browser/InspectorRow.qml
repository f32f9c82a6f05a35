// One fact of the inspector: its label above its value.
import QtQuick
import Pavrel.Interface

Item {
    id: fact

    property string label
    property string value

    implicitHeight: column.implicitHeight + 22

    Column {
        id: column
        x: 16
        y: 11
        width: parent.width - 32
        spacing: 2
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: fact.label
            font.pixelSize: 10
            color: Theme.palette.textSecondary
        }
        Text {
            objectName: "inspectorValue"
            textFormat: Text.PlainText
            width: parent.width
            text: fact.value
            wrapMode: Text.WrapAnywhere
            font.pixelSize: 12
            color: Theme.palette.textPrimary
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: Theme.palette.border
        opacity: 0.65
    }
}
