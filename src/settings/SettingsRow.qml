// One row of the settings card: a tinted symbol, a title over a subtitle, and the row's
// control at the trailing edge.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui

Item {
    id: row

    property string symbol
    property string title
    property string subtitle
    default property alias control: controlSlot.data

    implicitHeight: 68

    Rectangle {
        id: badge
        x: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 36
        radius: 9
        color: Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.11)

        SymbolIcon {
            anchors.centerIn: parent
            symbol: row.symbol
            size: 18
            tint: Theme.palette.accent
        }
    }

    Column {
        anchors.left: badge.right
        anchors.leftMargin: 10
        anchors.right: controlSlot.left
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3

        Text {
            textFormat: Text.PlainText
            width: parent.width
            text: row.title
            elide: Text.ElideRight
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.palette.textPrimary
        }
        Text {
            objectName: "settingsRowSubtitle"
            textFormat: Text.PlainText
            width: parent.width
            text: row.subtitle
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 11
            color: Theme.palette.textSecondary
        }
    }

    Row {
        id: controlSlot
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
    }
}
