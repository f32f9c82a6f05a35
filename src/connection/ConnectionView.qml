// The connection screen: USB or Wi-Fi, the Wi-Fi address form with pairing by code, the devices
// adb reports (a USB one can be switched to Wi-Fi), and the help on enabling debugging. Every
// action goes to the connection view model.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

Item {
    id: screen

    required property var viewModel

    readonly property bool isWiFiSelected: viewModel.selectedMethod === "wifi"
    readonly property bool hasError: viewModel.errorMessage !== undefined && viewModel.errorMessage !== null

    objectName: "connectionScreen"

    Flickable {
        id: page
        anchors.fill: parent
        contentHeight: column.implicitHeight + 80
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: AppScrollBar {}

        Column {
            id: column
            x: 40
            y: 44
            width: page.width - 80
            spacing: 28

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 2

                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Pavrel"
                    font.pixelSize: 22
                    font.bold: true
                    color: Theme.palette.textPrimary
                }
                Text {
                    textFormat: Text.PlainText
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "Vudur eva Zavarez"
                    font.pixelSize: 20
                    color: Theme.palette.textSecondary
                }
            }

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 520)
                spacing: 6

                Text {
                    objectName: "connectionHeading"
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Language.text("Подключите Android-устройство", "Connect an Android device")
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: Theme.palette.textPrimary
                }
                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Language.text("Выберите удобный способ подключения, чтобы открыть файловый менеджер",
                                        "Choose a connection method to open the file manager")
                    font.pixelSize: 13
                    color: Theme.palette.textSecondary
                }
            }

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 520)
                spacing: 12

                ConnectionMethodCard {
                    objectName: "usbMethodCard"
                    width: (parent.width - parent.spacing) / 2
                    symbol: "cable.connector"
                    title: Language.text("По кабелю", "USB")
                    subtitle: Language.text("Подключите устройство по USB и разрешите отладку на экране телефона",
                                            "Connect the device via USB and allow debugging on its screen")
                    isSelected: !screen.isWiFiSelected
                    onClicked: screen.viewModel.selectMethod("usb")
                }
                ConnectionMethodCard {
                    objectName: "wifiMethodCard"
                    width: (parent.width - parent.spacing) / 2
                    symbol: "wifi"
                    title: Language.text("По Wi\u2011Fi", "Wi\u2011Fi")
                    subtitle: Language.pair(HostTexts.pair(HostTexts.SameNetworkRequirement))
                    isSelected: screen.isWiFiSelected
                    onClicked: screen.viewModel.selectMethod("wifi")
                }
            }

            Column {
                objectName: "wifiForm"
                visible: screen.isWiFiSelected
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 520)
                spacing: 12

                Row {
                    width: parent.width
                    spacing: 12

                    AppTextField {
                        id: addressField
                        objectName: "addressField"
                        width: parent.width - 92 - parent.spacing
                        placeholderText: Language.text("IP-адрес устройства", "Device IP address")
                        text: screen.viewModel.ipAddress
                        onTextEdited: screen.viewModel.ipAddress = text
                        KeyNavigation.tab: portField
                        Keys.onReturnPressed: addButton.clicked()
                        Keys.onEnterPressed: addButton.clicked()
                    }
                    AppTextField {
                        id: portField
                        objectName: "portField"
                        width: 92
                        placeholderText: Language.text("Порт", "Port")
                        text: screen.viewModel.port
                        inputMethodHints: Qt.ImhDigitsOnly
                        onTextEdited: screen.viewModel.port = text
                        KeyNavigation.tab: addButton
                        KeyNavigation.backtab: addressField
                        Keys.onReturnPressed: addButton.clicked()
                        Keys.onEnterPressed: addButton.clicked()
                    }
                }

                PrimaryButton {
                    id: addButton
                    objectName: "addDeviceButton"
                    width: parent.width
                    title: Language.text("Добавить устройство", "Add device")
                    symbol: "wifi"
                    isLoading: screen.viewModel.isConnecting
                    isDisabled: screen.viewModel.ipAddress.length === 0 || screen.viewModel.port.length === 0
                                || screen.viewModel.isPairing
                    focusPolicy: Qt.StrongFocus
                    KeyNavigation.tab: pairingPortField
                    KeyNavigation.backtab: portField
                    onClicked: screen.viewModel.addWiFiDevice()
                }

                Rectangle {
                    objectName: "pairingForm"
                    width: parent.width
                    height: pairingColumn.implicitHeight + 28
                    radius: 10
                    color: Theme.palette.surface
                    border.width: 1
                    border.color: Theme.palette.border

                    Column {
                        id: pairingColumn
                        x: 14
                        y: 14
                        width: parent.width - 28
                        spacing: 10

                        Row {
                            spacing: 8

                            SymbolIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                symbol: "checkmark.shield"
                                size: 14
                                tint: Theme.palette.accent
                            }
                            Text {
                                textFormat: Text.PlainText
                                anchors.verticalCenter: parent.verticalCenter
                                text: Language.text("Первое подключение: сопряжение по коду", "First connection: pair by code")
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                                color: Theme.palette.textPrimary
                            }
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            wrapMode: Text.Wrap
                            text: Language.text("Android 11 и новее. На телефоне: «Беспроводная отладка» → «Подключить устройство с помощью кода подключения». Введите порт и код из этого окна; IP-адрес и порт подключения — выше, с экрана «Беспроводная отладка».",
                                                "Android 11 and newer. On the phone: Wireless debugging → Pair device with pairing code. Enter the port and the code from that window; the IP address and the connection port go above, from the Wireless debugging screen.")
                            font.pixelSize: 11
                            lineHeight: 1.1
                            color: Theme.palette.textSecondary
                        }

                        Row {
                            width: parent.width
                            spacing: 12

                            AppTextField {
                                id: pairingPortField
                                objectName: "pairingPortField"
                                width: 140
                                placeholderText: Language.text("Порт сопряжения", "Pairing port")
                                text: screen.viewModel.pairingPort
                                inputMethodHints: Qt.ImhDigitsOnly
                                onTextEdited: screen.viewModel.pairingPort = text
                                KeyNavigation.tab: pairingCodeField
                                KeyNavigation.backtab: addButton
                                Keys.onReturnPressed: pairButton.clicked()
                                Keys.onEnterPressed: pairButton.clicked()
                            }
                            AppTextField {
                                id: pairingCodeField
                                objectName: "pairingCodeField"
                                width: parent.width - 140 - parent.spacing
                                placeholderText: Language.text("Код из шести цифр", "Six-digit code")
                                text: screen.viewModel.pairingCode
                                inputMethodHints: Qt.ImhDigitsOnly
                                maximumLength: 12
                                onTextEdited: screen.viewModel.pairingCode = text
                                KeyNavigation.tab: pairButton
                                KeyNavigation.backtab: pairingPortField
                                Keys.onReturnPressed: pairButton.clicked()
                                Keys.onEnterPressed: pairButton.clicked()
                            }
                        }

                        PrimaryButton {
                            id: pairButton
                            objectName: "pairButton"
                            width: parent.width
                            title: Language.text("Сопрячь и добавить", "Pair and add device")
                            symbol: "checkmark.shield"
                            isLoading: screen.viewModel.isPairing
                            isDisabled: screen.viewModel.ipAddress.length === 0 || screen.viewModel.port.length === 0
                                        || screen.viewModel.pairingPort.length === 0
                                        || screen.viewModel.pairingCode.length === 0
                                        || screen.viewModel.isConnecting
                            focusPolicy: Qt.StrongFocus
                            KeyNavigation.backtab: pairingCodeField
                            onClicked: screen.viewModel.pairAndAddDevice()
                        }
                    }
                }
            }

            Column {
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 520)
                spacing: 10

                Item {
                    width: parent.width
                    height: 22

                    Row {
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 8

                        Text {
                            textFormat: Text.PlainText
                            anchors.verticalCenter: parent.verticalCenter
                            text: Language.text("Доступные устройства", "Available devices")
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.palette.textPrimary
                        }
                        Spinner {
                            objectName: "scanIndicator"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: screen.viewModel.isScanning
                            size: 12
                        }
                    }

                    AbstractButton {
                        id: refreshButton
                        objectName: "refreshButton"
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        hoverEnabled: true
                        focusPolicy: Qt.StrongFocus
                        Keys.onReturnPressed: clicked()
                        Keys.onSpacePressed: clicked()
                        contentItem: Text {
                            text: Language.text("Обновить", "Refresh")
                            font.pixelSize: 12
                            font.underline: refreshButton.hovered || refreshButton.visualFocus
                            color: Theme.palette.accent
                        }
                        onClicked: screen.viewModel.refresh()
                    }
                }

                ListView {
                    id: deviceList
                    objectName: "deviceList"
                    visible: count > 0
                    width: parent.width
                    height: Math.min(contentHeight, 144)
                    spacing: 8
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: screen.viewModel.discoveredDevices
                    ScrollBar.vertical: AppScrollBar {}

                    delegate: AvailableDeviceRow {
                        required property var modelData
                        required property int index

                        objectName: "deviceRow"
                        width: deviceList.width - (deviceList.contentHeight > deviceList.height ? 12 : 0)
                        deviceID: modelData.id
                        deviceName: modelData.name
                        deviceState: modelData.state === "device" ? "connected" : modelData.state
                        isWiFi: modelData.connectionMethod === "wifi"
                        isSwitchingToWiFi: screen.viewModel.switchingDeviceID === modelData.id
                        canSwitchToWiFi: !isWiFi && deviceState === "connected"
                                         && screen.viewModel.switchingDeviceID.length === 0
                        onClicked: screen.viewModel.selectDeviceAt(index)
                        onSwitchToWiFi: screen.viewModel.switchDeviceToWiFiAt(index)
                    }
                }

                USBPermissionHelp {
                    objectName: "usbPermissionHelp"
                    width: parent.width
                    visible: screen.viewModel.discoveredDevices.some(device => device.state === "no permissions")
                }

                Rectangle {
                    objectName: "noDevices"
                    visible: deviceList.count === 0
                    width: parent.width
                    height: Math.max(96, emptyColumn.implicitHeight + 28)
                    radius: 10
                    color: Theme.palette.surface
                    border.width: 1
                    border.color: Theme.palette.border

                    Column {
                        id: emptyColumn
                        anchors.centerIn: parent
                        width: parent.width - 32
                        spacing: 6

                        SymbolIcon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            symbol: "externaldrive.badge.questionmark"
                            size: 24
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            text: Language.text("Устройства не найдены", "No devices found")
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: Theme.palette.textPrimary
                        }
                        Text {
                            textFormat: Text.PlainText
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            wrapMode: Text.Wrap
                            text: Language.text("Подключите телефон по USB или добавьте его по Wi\u2011Fi",
                                                "Connect a phone over USB or add it over Wi-Fi")
                            font.pixelSize: 11
                            color: Theme.palette.textSecondary
                        }
                    }
                }
            }

            AbstractButton {
                id: helpButton
                objectName: "debuggingHelpButton"
                anchors.horizontalCenter: parent.horizontalCenter
                leftPadding: 12
                rightPadding: 12
                topPadding: 7
                bottomPadding: 7
                hoverEnabled: true
                focusPolicy: Qt.StrongFocus
                Keys.onReturnPressed: clicked()
                Keys.onSpacePressed: clicked()
                background: Rectangle {
                    radius: height / 2
                    color: helpButton.hovered || helpButton.visualFocus ? Theme.palette.surfaceSecondary : "transparent"
                }
                contentItem: Row {
                    spacing: 6
                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "questionmark.circle"
                        size: 13
                        tint: Theme.palette.accent
                    }
                    Text {
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: Language.text("Как включить отладку?", "How do I enable debugging?")
                        font.pixelSize: 11
                        font.weight: Font.Medium
                        color: Theme.palette.accent
                    }
                }
                onClicked: debuggingHelp.open()
            }
        }
    }

    TopErrorBanner {
        objectName: "connectionErrorBanner"
        anchors.horizontalCenter: parent.horizontalCenter
        y: screen.hasError ? 14 : -height - 10
        width: Math.min(560, parent.width - 40)
        opacity: screen.hasError ? 1 : 0
        visible: opacity > 0
        message: screen.hasError ? screen.viewModel.errorMessage : ""
        onDismiss: screen.viewModel.dismissErrorMessage()

        Behavior on y {
            NumberAnimation { duration: 200; easing.type: Easing.InOutQuad }
        }
        Behavior on opacity {
            NumberAnimation { duration: 200 }
        }
    }

    DebuggingHelpView {
        id: debuggingHelp
    }
}
