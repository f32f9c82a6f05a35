// A tile of the browser's header: a symbol above a small caption.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: tile

    property string symbol
    property string caption

    implicitHeight: 44
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    Accessible.name: caption
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: caption

    background: Rectangle {
        radius: 9
        color: tile.hovered ? Qt.darker(Theme.palette.surfaceSecondary, Theme.dark ? 0.85 : 1.04) : Theme.palette.surfaceSecondary
        border.width: tile.visualFocus ? 2 : 0
        border.color: Theme.palette.accent
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: Column {
        spacing: 3
        topPadding: 7
        SymbolIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            symbol: tile.symbol
            size: 16
        }
        Text {
            textFormat: Text.PlainText
            anchors.horizontalCenter: parent.horizontalCenter
            width: tile.width - 4
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: tile.caption
            font.pixelSize: 9
            font.weight: Font.Medium
            color: Theme.palette.textSecondary
        }
    }
}
