// One location of the sidebar: its symbol and title, and for a favourite its path and a mark
// when the folder is missing on the device.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: row

    property string symbol
    property string title
    property string subtitle
    property bool isActive: false
    property bool isUnavailable: false
    signal contextMenuRequested

    implicitHeight: subtitle.length > 0 ? 44 : 34
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    ToolTip.visible: isUnavailable && hovered
    ToolTip.text: Language.text("Каталог не найден", "Directory not found")

    background: Rectangle {
        radius: 7
        color: row.isActive ? Theme.palette.selection : (row.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.08) : "transparent")
        border.width: row.visualFocus ? 2 : 0
        border.color: Theme.palette.accent
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: parent.width - 24
            spacing: 8

            Item {
                width: 18
                height: 18
                anchors.verticalCenter: parent.verticalCenter
                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: row.symbol
                    size: 15
                    tint: row.isActive ? Theme.palette.accent : Theme.palette.textPrimary
                }
                SymbolIcon {
                    objectName: "unavailableMark"
                    visible: row.isUnavailable
                    x: 10
                    y: 9
                    symbol: "exclamationmark.circle.fill"
                    size: 11
                    tint: Theme.palette.disconnected
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 26
                spacing: 1
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.title
                    font.pixelSize: 13
                    color: row.isActive ? Theme.palette.accent : Theme.palette.textPrimary
                }
                Text {
                    textFormat: Text.PlainText
                    visible: row.subtitle.length > 0
                    width: parent.width
                    elide: Text.ElideMiddle
                    text: row.subtitle
                    font.family: "monospace"
                    font.pixelSize: 10
                    color: Theme.palette.textSecondary
                }
            }
        }
    }

    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: row.contextMenuRequested()
    }
}
