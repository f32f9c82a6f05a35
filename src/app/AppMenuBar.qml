// The window's menu bar: the application's own commands, titled in the interface language,
// the sheet commands enabled only while a main window is focused; and the browser's commands
// with their shortcuts, enabled as its toolbar buttons are, none while no browser is shown.
import QtQuick
import QtQuick.Controls
import Pavrel
import Pavrel.Interface
import Pavrel.Ui

MenuBar {
    id: bar

    // The browser view while the route shows it, otherwise null.
    property var browser: null

    objectName: "menuBar"

    component CommandMenu: Menu {
        padding: 4
        background: Rectangle {
            implicitWidth: 220
            radius: 8
            color: Theme.palette.surface
            border.width: 1
            border.color: Theme.palette.border
        }
    }

    component CommandSeparator: MenuSeparator {
        contentItem: Rectangle {
            implicitHeight: 1
            color: Theme.palette.border
        }
    }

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

    CommandMenu {
        id: applicationMenu
        objectName: "applicationMenu"
        title: "Pavrel"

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
        CommandSeparator {}
        CommandItem {
            objectName: "settingsCommand"
            action: Action {
                text: AppCommands.settingsTitle
                shortcut: AppCommands.settingsShortcut
                enabled: AppCommands.canOpenSheets
                onTriggered: AppCommands.openSettings()
            }
        }
        CommandSeparator {}
        CommandItem {
            objectName: "quitCommand"
            action: Action {
                text: AppCommands.quitTitle
                shortcut: AppCommands.quitShortcut
                onTriggered: AppCommands.quit()
            }
        }
    }

    CommandMenu {
        objectName: "fileMenu"
        title: Language.text("Файл", "File")

        CommandItem {
            objectName: "uploadCommand"
            action: Action {
                text: Language.text("На устройство…", "Upload…")
                enabled: bar.browser !== null
                onTriggered: bar.browser.upload()
            }
        }
        CommandItem {
            objectName: "downloadCommand"
            action: Action {
                text: Language.pair(HostTexts.pair(HostTexts.DownloadButton)) + "…"
                enabled: bar.browser !== null && bar.browser.selectionCount > 0
                onTriggered: bar.browser.download()
            }
        }
        CommandSeparator {}
        CommandItem {
            objectName: "newFolderCommand"
            action: Action {
                text: Language.text("Новая папка", "New Folder")
                enabled: bar.browser !== null
                onTriggered: bar.browser.viewModel.beginNewFolder()
            }
        }
        CommandItem {
            objectName: "renameCommand"
            action: Action {
                text: Language.text("Переименовать", "Rename")
                shortcut: "F2"
                enabled: bar.browser !== null && bar.browser.selectionCount === 1
                onTriggered: bar.browser.viewModel.renameSelection()
            }
        }
        CommandItem {
            objectName: "deleteCommand"
            action: Action {
                text: Language.text("Удалить", "Delete")
                shortcut: "Delete"
                enabled: bar.browser !== null && bar.browser.selectionCount > 0
                onTriggered: bar.browser.askToDelete()
            }
        }
    }

    CommandMenu {
        objectName: "viewMenu"
        title: Language.text("Вид", "View")

        CommandItem {
            objectName: "refreshCommand"
            action: Action {
                text: Language.text("Обновить", "Refresh")
                shortcut: "F5"
                enabled: bar.browser !== null
                onTriggered: bar.browser.viewModel.loadFiles()
            }
        }
        CommandItem {
            objectName: "backCommand"
            action: Action {
                text: Language.text("Назад", "Back")
                shortcut: "Alt+Left"
                enabled: bar.browser !== null && bar.browser.canNavigateUp
                onTriggered: bar.browser.viewModel.navigateUp()
            }
        }
        CommandItem {
            objectName: "findCommand"
            action: Action {
                text: Language.text("Найти", "Find")
                shortcut: StandardKey.Find
                enabled: bar.browser !== null
                onTriggered: bar.browser.focusSearch()
            }
        }
        CommandItem {
            objectName: "goToFolderCommand"
            action: Action {
                text: Language.text("Перейти к папке…", "Go to Folder…")
                shortcut: "Ctrl+L"
                enabled: bar.browser !== null
                onTriggered: bar.browser.beginPathEntry()
            }
        }
        CommandSeparator {}
        CommandItem {
            objectName: "detailsCommand"
            action: Action {
                text: Language.text("Сведения", "Details")
                enabled: bar.browser !== null
                onTriggered: bar.browser.isInspectorPresented = !bar.browser.isInspectorPresented
            }
        }
    }
}
