// One numbered step of the debugging help: number, symbol, title and text.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui

Row {
    id: step

    property int number
    property string symbol
    property string title
    property string body

    spacing: 12

    Rectangle {
        width: 28
        height: 28
        radius: 14
        color: Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.12)

        Text {
            textFormat: Text.PlainText
            anchors.centerIn: parent
            text: step.number
            font.pixelSize: 12
            font.weight: Font.Bold
            color: Theme.palette.accent
        }
    }

    Item {
        width: 24
        height: 28

        SymbolIcon {
            anchors.centerIn: parent
            symbol: step.symbol
            size: 17
            tint: Theme.palette.accent
        }
    }

    Column {
        width: step.width - 28 - 24 - 2 * step.spacing
        spacing: 3

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: step.title
            wrapMode: Text.Wrap
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.palette.textPrimary
        }
        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: step.body
            wrapMode: Text.Wrap
            lineHeight: 1.15
            font.pixelSize: 12
            color: Theme.palette.textSecondary
        }
    }
}
