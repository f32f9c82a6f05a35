// The update dialog: shown while the release check waits for an answer. A newer release gets
// a card of both versions, "Later" (Escape) and "Open Website" (Return); the other kinds one
// "OK".
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Settings

AppSheet {
    id: dialog

    readonly property var model: UpdateDialogModel
    readonly property bool isAvailable: model.kind === "available"

    objectName: "updateDialog"
    width: 400
    // Above any sheet it was asked from.
    z: 10
    background: Rectangle {
        radius: 12
        color: Theme.palette.surface
        border.width: 1
        border.color: Theme.palette.border
    }

    readonly property bool isPresented: model.isPresented
    onIsPresentedChanged: isPresented ? open() : close()
    Component.onCompleted: if (isPresented) open()
    onOpened: keys.forceActiveFocus()

    contentItem: FocusScope {
        objectName: dialog.objectName
        id: keys
        focus: true
        implicitHeight: content.implicitHeight + 28 + 24
        Keys.onReturnPressed: dialog.model.finish(true)
        Keys.onEnterPressed: dialog.model.finish(true)
        Keys.onEscapePressed: dialog.model.finish(false)

        Column {
            id: content
            x: 28
            y: 28
            width: parent.width - 56
            spacing: 18

            Column {
                width: parent.width
                spacing: 4

                Text {
                    textFormat: Text.PlainText
                    width: parent.width
                    bottomPadding: 6
                    horizontalAlignment: Text.AlignHCenter
                    text: "Pavrel – Vudur eva Zavarez"
                    font.pixelSize: 20
                    font.weight: Font.Bold
                    color: Theme.palette.accent
                }
                Text {
                    objectName: "updateDialogTitle"
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Language.pair(dialog.model.title)
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    color: Theme.palette.textPrimary
                }
                Text {
                    objectName: "updateDialogMessage"
                    textFormat: Text.PlainText
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: Language.pair(dialog.model.message)
                    font.pixelSize: 12
                    color: Theme.palette.textSecondary
                }
            }

            Rectangle {
                objectName: "versionCard"
                visible: dialog.isAvailable
                width: parent.width
                height: versions.implicitHeight + 24
                radius: 12
                color: Theme.palette.surfaceSecondary
                border.width: 1
                border.color: Theme.palette.border

                component VersionColumn: Column {
                    property string label
                    property string version
                    property color versionColor
                    property string detail

                    spacing: 3
                    Text {
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: parent.label
                        font.pixelSize: 11
                        color: Theme.palette.textSecondary
                    }
                    Text {
                        objectName: "versionCardVersion"
                        textFormat: Text.PlainText
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: parent.version
                        font.pixelSize: 20
                        font.weight: Font.Bold
                        color: parent.versionColor
                    }
                    Text {
                        objectName: "versionCardDetail"
                        textFormat: Text.PlainText
                        width: parent.width
                        visible: text.length > 0
                        horizontalAlignment: Text.AlignHCenter
                        text: parent.detail
                        font.pixelSize: 10
                        color: Theme.palette.textSecondary
                    }
                }

                Row {
                    id: versions
                    x: 12
                    y: 12
                    width: parent.width - 24

                    VersionColumn {
                        width: (versions.width - arrow.width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        label: Language.text("Установлена", "Installed")
                        version: dialog.model.current
                        versionColor: Theme.palette.textPrimary
                    }
                    SymbolIcon {
                        id: arrow
                        anchors.verticalCenter: parent.verticalCenter
                        symbol: "arrow.right"
                        size: 13
                        tint: Theme.palette.textSecondary
                    }
                    VersionColumn {
                        objectName: "newVersionColumn"
                        width: (versions.width - arrow.width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        label: Language.text("Новая", "New")
                        version: dialog.model.latest
                        versionColor: Theme.palette.accent
                        detail: dialog.model.dateLine
                    }
                }
            }

            Item {
                width: parent.width
                height: buttons.implicitHeight + 4

                Row {
                    id: buttons
                    y: 4
                    width: parent.width
                    spacing: 10

                    SecondaryDialogButton {
                        objectName: "updateLaterButton"
                        visible: dialog.isAvailable
                        width: (parent.width - 10) / 2
                        text: Language.text("Позже", "Later")
                        onClicked: dialog.model.finish(false)
                    }
                    PrimaryButton {
                        objectName: "updatePrimaryButton"
                        width: dialog.isAvailable ? (parent.width - 10) / 2 : parent.width
                        title: dialog.isAvailable ? Language.text("Открыть сайт", "Open Website") : "OK"
                        symbol: dialog.isAvailable ? "arrow.down.circle" : ""
                        onClicked: dialog.model.finish(true)
                    }
                }
            }
        }
    }
}
