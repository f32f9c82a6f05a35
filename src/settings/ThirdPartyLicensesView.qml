// The licence sheet of the bundled adb: its identity, version, licence and source, and the
// full text of its notice file.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Settings

AppSheet {
    id: sheet

    required property AboutViewModel model

    objectName: "licensesSheet"
    width: 720
    height: Math.min(560 + footer.implicitHeight, parent ? parent.height - 24 : 623)

    contentItem: Item {
        objectName: sheet.objectName
        Row {
            id: header
            x: 22
            y: 22
            width: parent.width - 44
            spacing: 10

            Item {
                width: 42
                height: 42

                SymbolIcon {
                    anchors.centerIn: parent
                    symbol: "terminal"
                    size: 20
                    tint: Theme.palette.accent
                }
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: header.width - 52 - (sourceLink.visible ? sourceLink.width + 10 : 0)
                spacing: 3

                Text {
                    textFormat: Text.PlainText
                    text: "Android Debug Bridge (ADB)"
                    font.pixelSize: 13
                    font.weight: Font.Bold
                    color: Theme.palette.textPrimary
                }
                Text {
                    objectName: "licenseSubtitle"
                    textFormat: Text.PlainText
                    width: parent.width
                    elide: Text.ElideRight
                    text: Language.pair(sheet.model.licenseSubtitle)
                    font.pixelSize: 11
                    color: Theme.palette.textSecondary
                }
            }
            LinkButton {
                id: sourceLink
                objectName: "sourceCodeLink"
                anchors.verticalCenter: parent.verticalCenter
                visible: sheet.model.sourceURL.toString().length > 0
                symbol: "arrow.up.right.square"
                text: Language.text("Исходный код", "Source Code")
                onClicked: Qt.openUrlExternally(sheet.model.sourceURL)
            }
        }

        Rectangle {
            id: textArea
            x: 22
            anchors.top: header.bottom
            anchors.topMargin: 16
            anchors.bottom: footer.top
            anchors.bottomMargin: 22
            width: parent.width - 44
            radius: 12
            color: "transparent"
            border.width: 1
            border.color: Theme.palette.border
            clip: true

            LicenseTextView {
                objectName: "licenseText"
                anchors.fill: parent
                anchors.margins: 1
                visible: sheet.model.hasLicenseText
                blocks: sheet.model.licenseTextBlocks
            }
            Column {
                anchors.centerIn: parent
                visible: !sheet.model.hasLicenseText
                spacing: 8

                SymbolIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    symbol: "doc.text.magnifyingglass"
                    size: 28
                }
                Text {
                    objectName: "licenseUnavailable"
                    textFormat: Text.PlainText
                    text: Language.text("Текст лицензии недоступен", "License text is unavailable")
                    font.pixelSize: 13
                    color: Theme.palette.textSecondary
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
}
