// One of the two method cards: the method's symbol, title and hint; the selected one is
// tinted and outlined with the selection colour.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: card

    property string symbol
    property string title
    property string subtitle
    property bool isSelected: false

    implicitHeight: 104
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: title
    Keys.onSpacePressed: clicked()

    readonly property color selectionColour: Theme.palette.accent

    background: Rectangle {
        radius: 12
        color: card.isSelected ? Qt.rgba(card.selectionColour.r, card.selectionColour.g, card.selectionColour.b, 0.07)
                               : Theme.palette.surface
        border.width: card.isSelected ? 1.5 : 1
        border.color: card.isSelected || card.visualFocus ? card.selectionColour : Theme.palette.border
    }

    contentItem: Row {
        spacing: 14
        leftPadding: 18
        rightPadding: 18

        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 10
            color: Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.12)

            SymbolIcon {
                anchors.centerIn: parent
                symbol: card.symbol
                size: 20
                tint: Theme.palette.accent
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: card.width - 40 - 14 - 36
            spacing: 4

            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: card.title
                font.pixelSize: 13
                font.weight: Font.Bold
                color: Theme.palette.textPrimary
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                text: card.subtitle
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
                font.pixelSize: 10
                color: Theme.palette.textSecondary
            }
        }
    }
}
