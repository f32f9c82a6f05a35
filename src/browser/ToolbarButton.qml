// A toolbar button: a symbol above its title; faded while disabled, tinted while active.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: button

    property string symbol
    property bool isActive: false

    // As wide as its title, so that long Russian titles are not cut where there is room.
    implicitWidth: Math.max(56, title.implicitWidth + 14)
    implicitHeight: 52
    hoverEnabled: true
    // A click leaves the keyboard with the file list; Tab still reaches the button.
    focusPolicy: Qt.TabFocus
    opacity: enabled ? 1 : 0.35
    Accessible.name: text
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: text

    readonly property color tint: isActive ? Theme.palette.accent : Theme.palette.textPrimary

    background: Rectangle {
        radius: 8
        color: button.isActive ? Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.10)
                               : (button.hovered ? Qt.rgba(0.5, 0.5, 0.5, 0.08) : "transparent")
        border.width: button.visualFocus ? 2 : 0
        border.color: Theme.palette.accent
    }
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    contentItem: Column {
        spacing: 4
        topPadding: 7
        Item {
            width: parent.width
            height: 22
            SymbolIcon {
                anchors.centerIn: parent
                symbol: button.symbol
                size: 17
                tint: button.tint
            }
        }
        Text {
            id: title
            textFormat: Text.PlainText
            width: parent.width
            height: 13
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: button.text
            font.pixelSize: 10
            font.weight: Font.Medium
            color: button.tint
        }
    }
}
