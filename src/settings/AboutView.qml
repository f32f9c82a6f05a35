// The about sheet: the application's name, version and purpose, the update check and the web
// site, the bundled adb's version, and the way to the licence sheet.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Settings

AppSheet {
    id: sheet

    // The bundle whose adb is described; the running application's unless given.
    property string bundlePath: ""
    property bool isShowingLicenses: false
    readonly property AboutViewModel model: AboutViewModel {
        bundlePath: sheet.bundlePath
    }

    objectName: "aboutSheet"
    width: 480
    height: 400 + footer.implicitHeight

    contentItem: Item {
        objectName: sheet.objectName
        Column {
            x: 32
            // Centred in the space above the footer.
            y: Math.max(32, (parent.height - footer.height - height) / 2)
            width: parent.width - 64
            spacing: 10

            Item {
                width: 76
                height: 76
                anchors.horizontalCenter: parent.horizontalCenter

                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: "externaldrive.connected.to.line.below"
                    size: 42
                    tint: Theme.palette.accent
                }
            }
            Text {
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: "Pavrel – Vudur eva Zavarez"
                font.pixelSize: 20
                font.weight: Font.Bold
                color: Theme.palette.textPrimary
            }
            Text {
                objectName: "aboutVersion"
                textFormat: Text.PlainText
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: Language.text("Версия", "Version") + " " + sheet.model.version
                font.pixelSize: 11
                color: Theme.palette.textPrimary
            }
            Text {
                textFormat: Text.PlainText
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(parent.width, 390)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: Language.text("Файловый менеджер для работы с Android-устройствами через ADB по USB и Wi\u2011Fi.",
                                    "A file manager for Android devices using ADB over USB and Wi\u2011Fi.")
                font.pixelSize: 11
                color: Theme.palette.textSecondary
            }
            Item {
                width: parent.width
                height: 6
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10

                CaptionButton {
                    objectName: "aboutCheckForUpdatesButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Language.text("Проверить обновления", "Check for Updates")
                    onClicked: sheet.model.checkForUpdates()
                }
                LinkButton {
                    objectName: "aboutWebsiteLink"
                    anchors.verticalCenter: parent.verticalCenter
                    symbol: "safari"
                    text: sheet.model.websiteDomain
                    onClicked: sheet.model.openWebsite()
                }
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 10

                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 5

                    SymbolIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "terminal"
                        size: 12
                        tint: Theme.palette.textSecondary
                    }
                    Text {
                        objectName: "aboutADBLabel"
                        textFormat: Text.PlainText
                        anchors.verticalCenter: parent.verticalCenter
                        text: sheet.model.adbLabel
                        font.pixelSize: 11
                        color: Theme.palette.textSecondary
                    }
                }
                LinkButton {
                    objectName: "licensesButton"
                    anchors.verticalCenter: parent.verticalCenter
                    text: Language.text("Лицензии стороннего ПО", "Third-Party Licenses")
                    onClicked: sheet.isShowingLicenses = true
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

    Loader {
        active: sheet.isShowingLicenses
        sourceComponent: ThirdPartyLicensesView {
            model: sheet.model
            onClosed: sheet.isShowingLicenses = false
        }
        onLoaded: item.open()
    }
}
