// The step-by-step help on enabling debugging, for a cable or for Wi-Fi. It opens on the
// cable steps every time.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

AppSheet {
    id: help

    property bool showsWiFi: false

    objectName: "debuggingHelp"
    width: 620
    height: Math.min(720, parent ? parent.height - 24 : 720)
    onAboutToShow: showsWiFi = false

    readonly property var enableDeveloperOptions: ({
        symbol: "hand.tap",
        title: Language.text("Откройте режим разработчика", "Enable Developer options"),
        body: Language.text("Откройте «Настройки» → «О телефоне» и нажмите «Номер сборки» 7 раз. На некоторых телефонах он находится в «Сведениях о ПО» или «Версии ПО». Введите PIN-код устройства, если он потребуется.",
                            "Open Settings → About phone and tap Build number 7 times. On some phones it is under Software information. Enter the device PIN if requested.")
    })
    readonly property var openDeveloperOptions: ({
        symbol: "gearshape",
        title: Language.text("Откройте параметры разработчика", "Open Developer options"),
        body: Language.text("Вернитесь в «Настройки» и откройте «Для разработчиков». Убедитесь, что главный переключатель раздела включён.",
                            "Return to Settings and open Developer options. Make sure the main switch at the top is enabled.")
    })
    readonly property var usbSteps: [
        enableDeveloperOptions,
        openDeveloperOptions,
        {
            symbol: "ladybug",
            title: Language.text("Включите отладку по USB", "Enable USB debugging"),
            body: Language.text("В разделе «Отладка» включите «Отладка по USB». Пункты «Удалённая отладка» и «Беспроводная отладка» для кабеля не нужны.",
                                "Under Debugging, enable USB debugging. Remote debugging and Wireless debugging are not required for a cable connection.")
        },
        {
            symbol: "checkmark.shield",
            title: Language.pair(HostTexts.pair(HostTexts.AuthorizeComputerStep)),
            body: Language.text("Разблокируйте телефон, подключите кабель и подтвердите «Разрешить отладку по USB». Можно отметить «Всегда разрешать с этого компьютера».",
                                "Unlock the phone, connect the cable, and approve Allow USB debugging. You can select Always allow from this computer.")
        },
        {
            symbol: "macbook.and.iphone",
            title: Language.text("Выберите телефон в приложении", "Select the phone in the app"),
            body: Language.text("Откройте вкладку USB. Телефон появится в «Доступных устройствах» — нажмите на всю карточку устройства.",
                                "Open the USB tab. The phone appears under Available devices—click the device card.")
        }
    ]
    readonly property var wifiSteps: [
        enableDeveloperOptions,
        openDeveloperOptions,
        {
            symbol: "wifi",
            title: Language.text("Включите беспроводную отладку", "Enable Wireless debugging"),
            body: Language.text("В «Для разработчиков» включите «Беспроводная отладка» и разрешите её в текущей сети.",
                                "In Developer options, enable Wireless debugging and allow it on the current network.")
        },
        {
            symbol: "number",
            title: Language.text("Найдите адрес подключения", "Find the connection address"),
            body: Language.text("На экране «Беспроводная отладка» найдите «IP-адрес и порт», например 192.168.1.25:37123. Число после двоеточия — порт подключения.",
                                "On the Wireless debugging screen, find IP address & port, for example 192.168.1.25:37123. The number after the colon is the connection port.")
        },
        {
            symbol: "checkmark.shield",
            title: Language.text("Сопрягите телефон по коду (в первый раз)", "Pair the phone by code (the first time)"),
            body: Language.text("Там же нажмите «Подключить устройство с помощью кода подключения». Телефон покажет шестизначный код и ещё один «IP-адрес и порт» — его порт и есть порт сопряжения. В приложении выберите Wi\u2011Fi, введите IP-адрес, порт подключения, порт сопряжения и код и нажмите «Сопрячь и добавить». Код действует, пока это окно открыто на телефоне.",
                                "On the same screen, tap Pair device with pairing code. The phone shows a six-digit code and another IP address & port: its port is the pairing port. In the app, select Wi-Fi, enter the IP address, the connection port, the pairing port and the code, and click Pair and add device. The code is valid while that window stays open on the phone.")
        },
        {
            symbol: "plus.circle",
            title: Language.text("Подключайтесь без кода", "Connect without a code afterwards"),
            body: Language.text("Сопряжённый телефон помнит этот компьютер: в следующий раз введите IP-адрес и порт подключения, нажмите «Добавить устройство» и выберите появившуюся карточку.",
                                "A paired phone remembers this computer: next time, enter the IP address and the connection port, click Add device, then select the device card.")
        },
        {
            symbol: "cable.connector",
            title: Language.text("Или переведите телефон с кабеля на Wi\u2011Fi", "Or switch a phone from USB to Wi-Fi"),
            body: Language.text("Работает на любой версии Android и без кода: подключите телефон кабелем с включённой отладкой по USB и нажмите «На Wi\u2011Fi» в его строке в «Доступных устройствах». Потом кабель можно отключить. До перезагрузки телефона он доступен по Wi\u2011Fi на порту 5555.",
                                "Works on every Android version and needs no code: connect the phone by cable with USB debugging on and click To Wi-Fi on its row under Available devices. Then unplug the cable. Until the phone restarts, it stays reachable over Wi-Fi on port 5555.")
        }
    ]
    readonly property string hostRequirement: Language.pair(HostTexts.pair(HostTexts.UsbHostRequirements))

    contentItem: Item {
        Column {
            id: header
            x: 28
            y: 26
            width: parent.width - 56
            spacing: 16

            Row {
                spacing: 14

                Rectangle {
                    width: 48
                    height: 48
                    radius: 11
                    color: Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.11)

                    SymbolIcon {
                        anchors.centerIn: parent
                        symbol: "ladybug.fill"
                        size: 22
                        tint: Theme.palette.accent
                    }
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3

                    Text {
                        objectName: "helpTitle"
                        textFormat: Text.PlainText
                        text: Language.text("Доступ к Android-устройству", "Accessing your Android device")
                        font.pixelSize: 18
                        font.weight: Font.Bold
                        color: Theme.palette.textPrimary
                    }
                    Text {
                        textFormat: Text.PlainText
                        text: Language.text("Выберите способ подключения и выполните шаги на телефоне.",
                                            "Choose a connection method and follow the steps on your phone.")
                        font.pixelSize: 12
                        color: Theme.palette.textSecondary
                    }
                }
            }

            SegmentedPicker {
                objectName: "helpModePicker"
                width: parent.width
                options: [Language.text("По USB", "USB"), Language.text("По Wi\u2011Fi", "Wi-Fi")]
                currentIndex: help.showsWiFi ? 1 : 0
                onSelected: index => help.showsWiFi = index === 1
            }
        }

        Flickable {
            id: body
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.bottom: footer.top
            width: parent.width
            contentHeight: steps.implicitHeight + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: AppScrollBar {}

            Column {
                id: steps
                x: 28
                width: body.width - 56
                spacing: 16

                HelpNote {
                    objectName: "helpRequirement"
                    width: parent.width
                    symbol: help.showsWiFi ? "wifi" : "cable.connector"
                    text: help.showsWiFi ? Language.pair(HostTexts.pair(HostTexts.WifiConnectionRequirements))
                                         : Language.text("Нужен USB-кабель с поддержкой передачи данных.",
                                                         "A USB cable that supports data transfer is required.")
                }

                HelpNote {
                    objectName: "helpHostRequirement"
                    visible: !help.showsWiFi && help.hostRequirement.length > 0
                    width: parent.width
                    symbol: "terminal"
                    text: help.hostRequirement
                }

                Repeater {
                    model: help.showsWiFi ? help.wifiSteps : help.usbSteps

                    DebuggingStepRow {
                        objectName: "helpStep"
                        required property var modelData
                        required property int index

                        width: steps.width
                        number: index + 1
                        symbol: modelData.symbol
                        title: modelData.title
                        body: modelData.body
                    }
                }

                HelpNote {
                    objectName: "helpTroubleshooting"
                    width: parent.width
                    symbol: "info.circle"
                    tint: Theme.palette.textSecondary
                    tintOpacity: 0.08
                    text: help.showsWiFi
                          ? Language.text("Если подключиться не удалось, убедитесь, что беспроводная отладка всё ещё включена, устройства находятся в одной сети, а порт совпадает с указанным на экране «Беспроводная отладка». Порт меняется после отключения функции или перезагрузки телефона. Если телефон отклоняет подключение, снова подключите его по USB и подтвердите доступ.",
                                          "If connection fails, make sure Wireless debugging is still enabled, both devices are on the same network, and the port matches the one on the Wireless debugging screen. The port changes after disabling the feature or restarting the phone. If the phone rejects the connection, connect it over USB again and approve access.")
                          : Language.text("Если телефон не появился, проверьте кабель, разблокируйте экран и выберите режим USB «Передача файлов». Затем нажмите «Обновить».",
                                          "If the phone does not appear, check the cable, unlock the screen, and select the USB mode File transfer. Then click Refresh.")
                }
            }
        }

        SheetFooter {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            enabled: help.visible
            onDone: help.close()
        }
    }
}
