// An error line that floats over the top of a screen until it is closed.
import QtQuick
import Pavrel.Interface

Item {
    id: banner

    property string message
    signal dismiss

    implicitHeight: row.implicitHeight + 24
    implicitWidth: 560

    Rectangle {
        anchors.fill: parent
        anchors.topMargin: 4
        anchors.bottomMargin: -4
        anchors.leftMargin: 2
        anchors.rightMargin: 2
        radius: 14
        color: Qt.rgba(0, 0, 0, 0.06)
    }

    Rectangle {
        anchors.fill: parent
        radius: 12
        color: Theme.palette.surface
        border.width: 1
        border.color: Qt.rgba(Theme.palette.disconnected.r, Theme.palette.disconnected.g,
                              Theme.palette.disconnected.b, 0.35)
    }

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: 14
        width: parent.width - 20
        spacing: 10

        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "exclamationmark.circle.fill"
            tint: Theme.palette.disconnected
            size: 17
        }
        Text {
            objectName: "errorBannerMessage"
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: row.width - 17 - 28 - 2 * row.spacing
            text: banner.message
            wrapMode: Text.Wrap
            font.pixelSize: 12
            font.weight: Font.Medium
            color: Theme.palette.textPrimary
        }
        IconButton {
            objectName: "errorBannerClose"
            anchors.verticalCenter: parent.verticalCenter
            symbol: "xmark"
            size: 11
            tint: Theme.palette.textSecondary
            width: 28
            height: 28
            onClicked: banner.dismiss()
        }
    }
}
