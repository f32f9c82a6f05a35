// One device of the connection screen's list: its connection, name and serial, the method,
// its state, and a chevron. The whole row is the button; a USB phone ready for use also offers
// a small button that switches it to Wi-Fi.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: row

    property string deviceID
    property string deviceName
    property bool isWiFi: false
    // "connected", "unauthorized", "offline", "no permissions" or "unknown".
    property string deviceState
    property bool canSwitchToWiFi: false
    property bool isSwitchingToWiFi: false

    signal switchToWiFi()

    // Older adb servers print question marks for the serial of a phone they may not open.
    readonly property bool serialKnown: !/^\?+$/.test(deviceID)

    readonly property string statusText: {
        switch (deviceState) {
        case "connected":
            return Language.text("Готово к подключению", "Ready to connect")
        case "unauthorized":
            return Language.text("Разрешите отладку на телефоне", "Allow debugging on the phone")
        case "offline":
            return Language.text("Устройство не в сети", "Device is offline")
        case "no permissions":
            return Language.text("Нет доступа к USB", "No USB access")
        default:
            return Language.text("Устройство недоступно", "Device is unavailable")
        }
    }
    readonly property color statusColour: deviceState === "connected" ? Theme.palette.connected
                                         : deviceState === "unauthorized" || deviceState === "no permissions"
                                           ? Theme.palette.warning
                                         : Theme.palette.textSecondary

    implicitHeight: 60
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.name: deviceName
    Accessible.description: deviceState === "connected" ? Language.text("Подключить", "Connect") : statusText
    Keys.onReturnPressed: clicked()
    Keys.onSpacePressed: clicked()

    background: Rectangle {
        radius: 8
        color: row.hovered ? Theme.palette.surfaceSecondary : Theme.palette.surface
        border.width: 1
        border.color: row.visualFocus ? Theme.palette.accent : Theme.palette.border
    }

    contentItem: Item {
        Row {
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: parent.width - 24
            spacing: 12

            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 34
                height: 34
                radius: 8
                color: Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.12)

                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: row.isWiFi ? "wifi" : "cable.connector"
                    size: 16
                    tint: Theme.palette.accent
                }
            }

            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 34 - methodBadge.width - status.width - 12
                       - (switchButton.visible ? switchButton.width + parent.spacing : 0) - 4 * parent.spacing
                spacing: 2

                Text {
                    objectName: "deviceRowName"
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: row.serialKnown ? row.deviceName : Language.text("Телефон Android", "Android phone")
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.palette.textPrimary
                }
                Text {
                    visible: row.serialKnown
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideMiddle
                    text: row.deviceID
                    font.family: "monospace"
                    font.pixelSize: 10
                    color: Theme.palette.textSecondary
                }
            }

            Rectangle {
                id: methodBadge
                anchors.verticalCenter: parent.verticalCenter
                width: methodText.implicitWidth + 14
                height: methodText.implicitHeight + 6
                radius: 5
                color: Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.12)

                Text {
                    id: methodText
                    textFormat: Text.PlainText
                    anchors.centerIn: parent
                    text: row.isWiFi ? Language.text("По Wi\u2011Fi", "Wi\u2011Fi") : Language.text("По кабелю", "USB")
                    font.pixelSize: 10
                    font.weight: Font.DemiBold
                    color: Theme.palette.accent
                }
            }

            Text {
                id: status
                objectName: "deviceRowStatus"
                textFormat: Text.PlainText
                anchors.verticalCenter: parent.verticalCenter
                text: row.statusText
                font.pixelSize: 10
                font.weight: Font.Medium
                color: row.statusColour
            }

            AbstractButton {
                id: switchButton
                objectName: "switchToWiFiButton"
                anchors.verticalCenter: parent.verticalCenter
                visible: row.canSwitchToWiFi || row.isSwitchingToWiFi
                enabled: row.canSwitchToWiFi
                width: switchLabel.implicitWidth + 16
                height: 24
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Accessible.name: Language.text("Перевести на Wi\u2011Fi", "Switch to Wi-Fi")
                Keys.onReturnPressed: clicked()
                Keys.onSpacePressed: clicked()
                onClicked: row.switchToWiFi()

                background: Rectangle {
                    radius: 6
                    color: switchButton.hovered ? Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.12)
                                                : "transparent"
                    border.width: 1
                    border.color: switchButton.visualFocus ? Theme.palette.accent : Theme.palette.border
                }
                contentItem: Item {
                    Row {
                        id: switchLabel
                        anchors.centerIn: parent
                        spacing: 5

                        Spinner {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: row.isSwitchingToWiFi
                            size: 10
                        }
                        SymbolIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !row.isSwitchingToWiFi
                            symbol: "wifi"
                            size: 11
                            tint: Theme.palette.accent
                        }
                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Language.text("На Wi\u2011Fi", "To Wi\u2011Fi")
                            font.pixelSize: 10
                            font.weight: Font.DemiBold
                            color: Theme.palette.accent
                        }
                    }
                }
            }

            SymbolIcon {
                anchors.verticalCenter: parent.verticalCenter
                symbol: "chevron.right"
                size: 12
                tint: Theme.palette.textSecondary
            }
        }
    }
}
