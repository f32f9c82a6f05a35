// The alerts of the browser window: new folder, rename, delete, the lost device, errors, name
// conflicts, and the progress sheet of a running copy. Each follows a flag of the view model.
import QtQuick
import Pavrel.Ui

Item {
    id: alerts

    required property var browser
    required property var viewModel

    function conflictMessage(names) {
        const shown = names.slice(0, 3).join("\n")
        const more = names.length - 3
        return Language.text("В папке назначения уже есть объекты с такими именами:\n\n" + shown
                             + (more > 0 ? "\nИ ещё: " + more : ""),
                             "The destination already contains items with these names:\n\n" + shown
                             + (more > 0 ? "\nAnd " + more + " more" : ""))
    }

    // The list takes the keyboard back as soon as an alert starts to close, so that keys
    // pressed while it fades out reach the list; not when another alert has the keyboard.
    function returnKeysToList(closing) {
        const popups = [newFolderAlert, renameAlert, deleteAlert, disconnectedAlert, errorAlert,
                        conflictAlert, progressSheet, accountSheet]
        if (!popups.some(popup => popup !== closing && popup.visible && popup.activeFocus))
            alerts.browser.focusList()
    }

    // Keeps a popup open exactly while its flag is set. A popup still fading out ignores
    // open(), so a flag set again during the fade reopens it once it has closed.
    component FlagBinding: QtObject {
        required property var popup
        required property bool shown
        onShownChanged: {
            if (!shown)
                popup.close()
            else if (!popup.visible)
                popup.open()
        }
        Component.onCompleted: {
            // Popups also close while the window is torn down, when the browser is gone.
            popup.aboutToHide.connect(() => {
                if (alerts)
                    alerts.returnKeysToList(popup)
            })
            popup.closed.connect(() => {
                if (shown)
                    popup.open()
            })
            if (shown)
                popup.open()
        }
    }

    AppAlert {
        id: newFolderAlert
        objectName: "newFolderAlert"
        title: Language.text("Новая папка", "New folder")
        hasTextField: true
        placeholder: Language.text("Название папки", "Folder name")
        onAboutToShow: fieldText = alerts.viewModel.newFolderName
        onFieldTextChanged: if (visible) alerts.viewModel.newFolderName = fieldText
        onDefaultAction: alerts.viewModel.createFolder()
        onCancelAction: alerts.viewModel.showingNewFolder = false

        DialogButton {
            objectName: "createFolderButton"
            isDefault: true
            text: Language.text("Создать", "Create")
            onClicked: newFolderAlert.defaultAction()
        }
        DialogButton {
            text: Language.text("Отмена", "Cancel")
            onClicked: newFolderAlert.cancelAction()
        }
    }
    FlagBinding { popup: newFolderAlert; shown: alerts.viewModel.showingNewFolder }

    AppAlert {
        id: renameAlert
        objectName: "renameAlert"
        title: Language.text("Переименование", "Rename item")
        hasTextField: true
        placeholder: Language.text("Новое имя", "New name")
        onAboutToShow: fieldText = alerts.viewModel.renameName
        onFieldTextChanged: if (visible) alerts.viewModel.renameName = fieldText
        onDefaultAction: alerts.viewModel.commitRename()
        onCancelAction: alerts.viewModel.showingRename = false

        DialogButton {
            objectName: "commitRenameButton"
            isDefault: true
            text: Language.text("Переименовать", "Rename")
            onClicked: renameAlert.defaultAction()
        }
        DialogButton {
            text: Language.text("Отмена", "Cancel")
            onClicked: renameAlert.cancelAction()
        }
    }
    FlagBinding { popup: renameAlert; shown: alerts.viewModel.showingRename }

    AppAlert {
        id: deleteAlert
        objectName: "deleteAlert"
        title: Language.text("Удалить выбранные объекты?", "Delete the selected items?")
        onDefaultAction: {
            alerts.browser.showingDeleteConfirmation = false
            alerts.viewModel.deleteSelection()
        }
        onCancelAction: alerts.browser.showingDeleteConfirmation = false

        DialogButton {
            objectName: "confirmDeleteButton"
            isDefault: true
            isDestructive: true
            text: Language.text("Удалить", "Delete")
            onClicked: deleteAlert.defaultAction()
        }
        DialogButton {
            objectName: "cancelDeleteButton"
            text: Language.text("Отмена", "Cancel")
            onClicked: deleteAlert.cancelAction()
        }
    }
    FlagBinding { popup: deleteAlert; shown: alerts.browser.showingDeleteConfirmation }

    AppAlert {
        id: disconnectedAlert
        objectName: "disconnectedAlert"
        title: Language.text("Устройство не подключено", "Device not connected")
        message: Language.text("Подключите Android-устройство по USB или Wi\u2011Fi и повторите действие.",
                               "Connect an Android device over USB or Wi-Fi and try again.")
        onDefaultAction: alerts.viewModel.showingDisconnectedAlert = false
        onCancelAction: alerts.viewModel.showingDisconnectedAlert = false

        DialogButton {
            isDefault: true
            text: "OK"
            onClicked: disconnectedAlert.cancelAction()
        }
    }
    FlagBinding { popup: disconnectedAlert; shown: alerts.viewModel.showingDisconnectedAlert }

    AppAlert {
        id: errorAlert
        objectName: "errorAlert"
        title: Language.text("Ошибка", "Error")
        message: alerts.browser.hasError ? alerts.viewModel.errorMessage : ""
        onDefaultAction: alerts.viewModel.dismissErrorMessage()
        onCancelAction: alerts.viewModel.dismissErrorMessage()

        DialogButton {
            objectName: "errorOKButton"
            isDefault: true
            text: "OK"
            onClicked: errorAlert.cancelAction()
        }
    }
    FlagBinding { popup: errorAlert; shown: alerts.browser.hasError }

    AppAlert {
        id: conflictAlert
        objectName: "conflictAlert"
        readonly property var question: alerts.viewModel.transferConflictState
        title: Language.text("Совпадение имён", "Name conflicts")
        message: question ? alerts.conflictMessage(question.names) : ""
        onDefaultAction: alerts.viewModel.resolveTransferConflict(false)
        onCancelAction: alerts.viewModel.cancelTransferConflict()

        DialogButton {
            isDefault: true
            text: Language.text("Заменить все", "Replace All")
            onClicked: conflictAlert.defaultAction()
        }
        DialogButton {
            text: Language.text("Использовать другие имена", "Use Other Names")
            onClicked: alerts.viewModel.resolveTransferConflict(true)
        }
        DialogButton {
            text: Language.text("Отмена", "Cancel")
            onClicked: conflictAlert.cancelAction()
        }
    }
    FlagBinding { popup: conflictAlert; shown: !!conflictAlert.question }

    AppSheet {
        id: progressSheet
        objectName: "transferProgressSheet"
        readonly property var transfer: alerts.viewModel.transferState

        contentItem: FileTransferProgressView {
            state: progressSheet.transfer || ({})
            isDeviceConnected: alerts.viewModel.isConnected
            onResume: alerts.viewModel.resumeTransfer()
            onCancel: alerts.viewModel.cancelTransfer()
        }
    }
    FlagBinding { popup: progressSheet; shown: !!progressSheet.transfer }

    AppSheet {
        id: accountSheet
        objectName: "transferAccountSheet"
        readonly property var account: alerts.viewModel.transferAccount

        contentItem: TransferAccountView {
            focus: true
            account: accountSheet.account || ({})
            onClose: alerts.viewModel.closeTransferAccount()
        }
    }
    FlagBinding { popup: accountSheet; shown: !!accountSheet.account && !progressSheet.transfer }
}
