// The window's menu bar: the application's own commands, titled in the interface language,
// the sheet commands enabled only while a main window is focused.
import QtQuick
import QtQuick.Controls
import Pavrel
import Pavrel.Interface

MenuBar {
    id: bar

    objectName: "menuBar"

    component CommandItem: MenuItem {
        id: item
        implicitHeight: 26
        implicitWidth: Math.max(220, label.implicitWidth + shortcutLabel.implicitWidth + 48)

        background: Rectangle {
            radius: 5
            color: item.highlighted && item.enabled ? Theme.palette.accent : "transparent"
        }
        contentItem: Item {
            Text {
                id: label
                textFormat: Text.PlainText
                anchors.left: parent.left
                anchors.leftMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: item.text
                font.pixelSize: 13
                color: item.highlighted && item.enabled ? "white" : Theme.palette.textPrimary
                opacity: item.enabled ? 1 : 0.4
            }
            Text {
                id: shortcutLabel
                textFormat: Text.PlainText
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                text: item.action && item.action.shortcut ? item.action.shortcut : ""
                font.pixelSize: 12
                color: item.highlighted && item.enabled ? "white" : Theme.palette.textSecondary
                opacity: item.enabled ? 1 : 0.4
            }
        }
    }

    background: Rectangle {
        implicitHeight: 26
        color: Theme.palette.windowBackground

        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: Theme.palette.border
        }
    }

    delegate: MenuBarItem {
        id: barItem
        objectName: "menuBarItem"
        implicitHeight: 26
        background: Rectangle {
            radius: 5
            anchors.fill: parent
            anchors.margins: 2
            color: barItem.highlighted ? Theme.palette.surfaceSecondary : "transparent"
        }
        contentItem: Text {
            text: barItem.text
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: Theme.palette.textPrimary
            verticalAlignment: Text.AlignVCenter
        }
    }

    Menu {
        id: applicationMenu
        objectName: "applicationMenu"
        title: "Pavrel"
        padding: 4

        background: Rectangle {
            implicitWidth: 220
            radius: 8
            color: Theme.palette.surface
            border.width: 1
            border.color: Theme.palette.border
        }

        CommandItem {
            objectName: "aboutCommand"
            text: AppCommands.aboutTitle
            enabled: AppCommands.canOpenSheets
            onTriggered: AppCommands.openAbout()
        }
        CommandItem {
            objectName: "checkForUpdatesCommand"
            text: AppCommands.checkForUpdatesTitle
            onTriggered: AppCommands.checkForUpdates()
        }
        CommandItem {
            objectName: "websiteCommand"
            text: AppCommands.websiteTitle
            onTriggered: AppCommands.openWebsite()
        }
        MenuSeparator {
            contentItem: Rectangle {
                implicitHeight: 1
                color: Theme.palette.border
            }
        }
        CommandItem {
            objectName: "settingsCommand"
            action: Action {
                text: AppCommands.settingsTitle
                shortcut: AppCommands.settingsShortcut
                enabled: AppCommands.canOpenSheets
                onTriggered: AppCommands.openSettings()
            }
        }
    }
}
