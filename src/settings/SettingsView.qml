// The settings sheet: one card of rows, each control writing straight into the object that
// owns its preference, the export's result alert, and the footer's "Done".
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Settings

AppSheet {
    id: sheet

    readonly property SettingsViewModel model: SettingsViewModel {}

    objectName: "settingsSheet"
    width: 590
    height: card.height + 48 + footer.implicitHeight
    onAboutToShow: model.refreshDiskUsage()

    component Divider: Rectangle {
        x: 62
        width: parent.width - 62
        height: 1
        color: Theme.palette.border
    }

    contentItem: Item {
        objectName: sheet.objectName
        Rectangle {
            id: card
            x: 24
            y: 24
            width: parent.width - 48
            height: rows.implicitHeight
            radius: 12
            color: Theme.palette.surface
            border.width: 1
            border.color: Theme.palette.border

            Column {
                id: rows
                width: parent.width

                SettingsRow {
                    width: parent.width
                    symbol: "globe"
                    title: Language.text("Язык", "Language")
                    subtitle: Language.text("Язык интерфейса приложения", "Application interface language")

                    SegmentedPicker {
                        objectName: "languagePicker"
                        width: 190
                        options: LanguageManager.choices.map(choice => choice.label)
                        currentIndex: LanguageManager.choices.findIndex(choice => choice.value === sheet.model.language)
                        onSelected: index => sheet.model.language = LanguageManager.choices[index].value
                    }
                }
                Divider {}
                SettingsRow {
                    width: parent.width
                    symbol: "circle.lefthalf.filled"
                    title: Language.text("Тема", "Theme")
                    subtitle: Language.text("Цветовое оформление интерфейса", "Interface color appearance")

                    SegmentedPicker {
                        objectName: "themePicker"
                        width: 250
                        options: Theme.choices.map(choice => choice.label)
                        currentIndex: Theme.choices.findIndex(choice => choice.value === sheet.model.theme)
                        onSelected: index => sheet.model.theme = Theme.choices[index].value
                    }
                }
                Divider {}
                SettingsRow {
                    width: parent.width
                    symbol: "photo.on.rectangle.angled"
                    title: Language.text("Миниатюры фотографий", "Photo thumbnails")
                    subtitle: Language.text("Загружать превью видимых фотографий через ADB",
                                            "Load previews for visible photos through ADB")

                    ToggleSwitch {
                        objectName: "thumbnailsSwitch"
                        checked: sheet.model.thumbnailsEnabled
                        onToggled: sheet.model.thumbnailsEnabled = checked
                    }
                }
                Divider {
                    visible: sheet.model.thumbnailsEnabled
                }
                SettingsRow {
                    objectName: "thumbnailCacheRow"
                    visible: sheet.model.thumbnailsEnabled
                    width: parent.width
                    symbol: "externaldrive.fill"
                    title: Language.text("Кэш миниатюр", "Thumbnail cache")
                    subtitle: Language.text("Использовано: ", "Used: ") + sheet.model.diskUsage

                    MenuPicker {
                        objectName: "cacheLimitPicker"
                        width: 105
                        options: sheet.model.cacheLimitLabels
                        currentIndex: sheet.model.cacheLimitIndex
                        onSelected: index => sheet.model.cacheLimitIndex = index
                    }
                    CaptionButton {
                        objectName: "clearCacheButton"
                        symbol: "trash"
                        text: Language.text("Очистить кэш", "Clear cache")
                        onClicked: sheet.model.clearCache()
                    }
                }
                Divider {}
                SettingsRow {
                    objectName: "verifyCopiesRow"
                    width: parent.width
                    symbol: "checkmark.shield"
                    title: Language.text("Проверять копии", "Verify copies")
                    subtitle: sheet.model.verificationUnavailable
                              ? Language.text("Недоступно на этом телефоне: в нём нет sha256sum, sha1sum и md5sum",
                                              "Not available on this phone: it has no sha256sum, sha1sum or md5sum")
                              : Language.text("Сверять контрольную сумму каждого файла после копирования",
                                              "Compare each file's checksum after it is copied")

                    ToggleSwitch {
                        objectName: "verifyCopiesSwitch"
                        checked: sheet.model.verifiesCopies
                        onToggled: sheet.model.verifiesCopies = checked
                    }
                }
                Divider {}
                SettingsRow {
                    width: parent.width
                    symbol: "arrow.triangle.2.circlepath"
                    title: Language.text("Обновления", "Updates")
                    subtitle: Language.text("Установлена версия ", "Installed version ") + sheet.model.installedVersion

                    CaptionButton {
                        objectName: "checkForUpdatesButton"
                        text: Language.text("Проверить обновления", "Check for Updates")
                        enabled: !sheet.model.isCheckingForUpdates
                        onClicked: sheet.model.checkForUpdates()
                    }
                    LinkButton {
                        objectName: "websiteLink"
                        symbol: "safari"
                        text: sheet.model.websiteDomain
                        onClicked: sheet.model.openWebsite()
                    }
                }
                Divider {}
                SettingsRow {
                    width: parent.width
                    symbol: "chart.bar.xaxis"
                    title: Language.text("Анонимная статистика", "Anonymous statistics")
                    subtitle: Language.text("Страна, регион и используемые функции — без идентификаторов, файлов и данных устройства",
                                            "Country, region and features used — no identifiers, files or device data")

                    ToggleSwitch {
                        objectName: "statisticsSwitch"
                        checked: sheet.model.statisticsEnabled
                        onToggled: sheet.model.statisticsEnabled = checked
                    }
                }
                Divider {}
                SettingsRow {
                    width: parent.width
                    symbol: "doc.text.magnifyingglass"
                    title: Language.text("Диагностика", "Diagnostics")
                    subtitle: Language.text("Безопасный журнал текущего запуска без имён файлов и личных данных",
                                            "A safe current-session log without file names or personal data")

                    CaptionButton {
                        objectName: "exportDiagnosticsButton"
                        symbol: "square.and.arrow.up"
                        text: Language.text("Экспортировать", "Export")
                        enabled: !sheet.model.isExporting
                        onClicked: sheet.model.exportDiagnostics()
                    }
                }
            }
        }

        SheetFooter {
            id: footer
            anchors.bottom: parent.bottom
            width: parent.width
            onDone: sheet.close()
        }
    }

    AppAlert {
        id: exportAlert
        objectName: "diagnosticsAlert"
        title: Language.text("Диагностика", "Diagnostics")
        message: sheet.model.diagnosticMessage
        onDefaultAction: sheet.model.dismissDiagnosticMessage()
        onCancelAction: sheet.model.dismissDiagnosticMessage()

        DialogButton {
            objectName: "diagnosticsAlertOK"
            isDefault: true
            text: "OK"
            onClicked: sheet.model.dismissDiagnosticMessage()
        }
    }
    Connections {
        target: sheet.model
        function onDiagnosticMessageChanged() {
            if (sheet.model.diagnosticMessage.length > 0)
                exportAlert.open()
            else
                exportAlert.close()
        }
    }
}
