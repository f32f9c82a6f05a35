// One chip of the device card: a symbol, a value line and a detail line.
import QtQuick
import Pavrel.Interface

Rectangle {
    id: chip

    property string symbol
    property color tint: Theme.palette.textSecondary
    property string value
    // A single space keeps the chips of one card the same height.
    property string detail: " "

    implicitWidth: Math.max(76, Math.min(125, Math.max(valueLine.implicitWidth, detailLine.implicitWidth) + 14))
    implicitHeight: content.implicitHeight + 10
    radius: 8
    color: Theme.palette.surfaceSecondary

    Column {
        id: content
        x: 7
        anchors.verticalCenter: parent.verticalCenter
        width: chip.width - 14
        spacing: 1

        Item {
            width: parent.width
            height: 18

            SymbolIcon {
                objectName: "chipSymbol"
                anchors.centerIn: parent
                symbol: chip.symbol
                tint: chip.tint
                size: 15
            }
        }
        Text {
            id: valueLine
            objectName: "chipValue"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: chip.value
            font.pixelSize: 10
            font.weight: Font.DemiBold
            color: Theme.palette.textPrimary
        }
        Text {
            id: detailLine
            objectName: "chipDetail"
            textFormat: Text.PlainText
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            // Our fonts run wider than the card was drawn for: a long detail shrinks a little
            // before it loses its end.
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 7
            text: chip.detail
            font.pixelSize: 9
            color: Theme.palette.textSecondary
        }
    }
}
