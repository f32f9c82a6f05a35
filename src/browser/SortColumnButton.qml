// A column title that sorts by its column; the sorted column shows the direction.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: column

    property bool isSorted: false
    property bool ascending: true
    property real interfaceScale: 1
    property bool alignRight: false

    implicitHeight: 34 * interfaceScale
    focusPolicy: Qt.TabFocus
    background: Rectangle {
        color: "transparent"
        radius: 4
        border.width: column.visualFocus ? 2 : 0
        border.color: Theme.palette.accent
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: Item {
        Row {
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: column.alignRight ? parent.right : undefined
            spacing: 4
            Text {
                textFormat: Text.PlainText
                text: column.text
                font.pixelSize: 11 * column.interfaceScale
                font.weight: Font.DemiBold
                color: Theme.palette.textSecondary
            }
            SymbolIcon {
                objectName: "sortChevron"
                visible: column.isSorted
                anchors.verticalCenter: parent.verticalCenter
                symbol: column.ascending ? "chevron.up" : "chevron.down"
                size: 8
            }
        }
    }
}
