// Shown under the device list while a USB phone is listed that the system does not let adb open:
// on Linux the phone's USB device belongs to root until udev rules hand it to the plugdev group.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

Rectangle {
    id: help

    readonly property string helpAddress: "https://developer.android.com/studio/run/device"
    readonly property var steps: [
        {
            title: Language.text("Установите правила udev для телефонов Android",
                                 "Install the udev rules for Android phones"),
            command: "sudo apt install android-sdk-platform-tools-common"
        },
        {
            title: Language.text("Добавьте себя в группу plugdev; если группа новая для вас, выйдите из системы и войдите снова",
                                 "Add yourself to the plugdev group; where the group is new to you, log out and in again"),
            command: "sudo usermod -aG plugdev $USER"
        },
        {
            title: Language.text("Отключите телефон и подключите его снова",
                                 "Unplug the phone and plug it in again"),
            command: ""
        }
    ]

    implicitHeight: content.implicitHeight + 28
    radius: 10
    color: Qt.rgba(Theme.palette.warning.r, Theme.palette.warning.g, Theme.palette.warning.b, 0.1)
    border.width: 1
    border.color: Qt.rgba(Theme.palette.warning.r, Theme.palette.warning.g, Theme.palette.warning.b, 0.35)

    Column {
        id: content
        x: 14
        y: 14
        width: help.width - 28
        spacing: 10

        Row {
            width: parent.width
            spacing: 10

            SymbolIcon {
                symbol: "exclamationmark.triangle.fill"
                size: 16
                tint: Theme.palette.warning
            }
            Column {
                width: parent.width - 26
                spacing: 3

                Text {
                    objectName: "usbPermissionTitle"
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: Language.text("Система не даёт открыть телефон по USB",
                                        "The system does not let Pavrel open the phone over USB")
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                    color: Theme.palette.textPrimary
                }
                Text {
                    width: parent.width
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    text: Language.text("В Linux доступ к телефону дают правила udev и группа plugdev:",
                                        "On Linux, udev rules and the plugdev group give access to the phone:")
                    font.pixelSize: 12
                    color: Theme.palette.textSecondary
                }
            }
        }

        Repeater {
            model: help.steps

            delegate: Row {
                required property var modelData
                required property int index

                width: content.width
                spacing: 10

                Text {
                    width: 16
                    horizontalAlignment: Text.AlignRight
                    text: (index + 1) + "."
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: Theme.palette.textSecondary
                }
                Column {
                    width: parent.width - 26
                    spacing: 4

                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        textFormat: Text.PlainText
                        text: modelData.title
                        font.pixelSize: 12
                        color: Theme.palette.textPrimary
                    }
                    // Selectable, so that the command can be copied into a terminal.
                    TextEdit {
                        visible: modelData.command.length > 0
                        width: parent.width
                        readOnly: true
                        selectByMouse: true
                        wrapMode: TextEdit.Wrap
                        textFormat: TextEdit.PlainText
                        text: modelData.command
                        font.family: "monospace"
                        font.pixelSize: 11
                        color: Theme.palette.textPrimary
                        selectionColor: Theme.palette.selection
                    }
                }
            }
        }

        AbstractButton {
            id: moreHelp
            objectName: "usbPermissionHelpLink"
            x: 26
            hoverEnabled: true
            focusPolicy: Qt.StrongFocus
            Accessible.name: label.text
            Keys.onReturnPressed: clicked()
            Keys.onSpacePressed: clicked()
            contentItem: Text {
                id: label
                text: Language.text("Подробнее о подключении по USB", "More on connecting over USB")
                font.pixelSize: 12
                font.underline: moreHelp.hovered || moreHelp.visualFocus
                color: Theme.palette.accent
            }
            onClicked: Qt.openUrlExternally(help.helpAddress)
        }
    }
}
