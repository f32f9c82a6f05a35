// The connection badge: a glowing dot and "Connected: USB" with the device's name, or
// "Disconnected", on a capsule tinted with the status colour.
import QtQuick
import Pavrel.Interface

Rectangle {
    id: badge

    property bool isConnected: false
    property string deviceName
    // "usb", "wifi", or empty when the method is unknown.
    property string connectionMethod

    readonly property color statusColor: isConnected ? Theme.palette.connected : Theme.palette.disconnected

    implicitWidth: row.implicitWidth + 24
    implicitHeight: row.implicitHeight + 14
    radius: height / 2
    color: Qt.rgba(statusColor.r, statusColor.g, statusColor.b, 0.10)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 8

        Item {
            width: 8
            height: 8
            anchors.verticalCenter: parent.verticalCenter

            Rectangle {
                anchors.centerIn: parent
                width: 16
                height: 16
                radius: 8
                color: Qt.rgba(badge.statusColor.r, badge.statusColor.g, badge.statusColor.b, 0.2)
            }
            Rectangle {
                objectName: "statusDot"
                anchors.fill: parent
                radius: 4
                color: badge.statusColor
            }
        }

        Column {
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            Text {
                objectName: "statusTitle"
                textFormat: Text.PlainText
                text: {
                    if (!badge.isConnected)
                        return Language.text("Нет подключения", "Disconnected")
                    if (badge.connectionMethod === "usb")
                        return Language.text("Подключено: По кабелю", "Connected: USB")
                    if (badge.connectionMethod === "wifi")
                        return Language.text("Подключено: По Wi\u2011Fi", "Connected: Wi\u2011Fi")
                    return Language.text("Подключено", "Connected")
                }
                font.pixelSize: 12
                font.weight: Font.DemiBold
                color: Theme.palette.textPrimary
            }
            Text {
                objectName: "statusDeviceName"
                textFormat: Text.PlainText
                visible: badge.isConnected && badge.deviceName.length > 0
                text: badge.deviceName
                font.pixelSize: 10
                color: Theme.palette.textSecondary
            }
        }
    }
}
