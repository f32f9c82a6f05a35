// The progress of a copy: what is copied where, how far, how fast, how long still, and
// Cancel; while the device is lost, Continue once it is back.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

Column {
    id: progress

    // { direction: "upload"|"download", totalItemCount, currentItemIndex, currentFileName,
    //   fractionCompleted, speedText, estimatedTimeRemaining, isPreparing, isCancelling,
    //   isWaitingForConnection }; absent numbers are undefined.
    property var state: ({})
    property bool isDeviceConnected: true
    signal resume
    signal cancel

    readonly property bool waiting: state.isWaitingForConnection === true
    readonly property bool cancelling: state.isCancelling === true
    readonly property real fraction: state.fractionCompleted || 0

    function duration(seconds) {
        const total = Math.max(0, Math.round(seconds))
        const hours = Math.floor(total / 3600)
        const minutes = Math.floor((total % 3600) / 60)
        const rest = total % 60
        if (total >= 3600)
            return Language.text(hours + " ч " + minutes + " мин", hours + " hr " + minutes + " min")
        if (total >= 60)
            return Language.text(minutes + " мин " + rest + " с", minutes + " min " + rest + " sec")
        return Language.text(rest + " с", rest + " sec")
    }

    width: 430
    spacing: 22
    padding: 28

    Rectangle {
        width: 62
        height: 62
        radius: 14
        color: Qt.rgba(Theme.palette.accent.r, Theme.palette.accent.g, Theme.palette.accent.b, 0.12)
        SymbolIcon {
            anchors.centerIn: parent
            symbol: progress.waiting ? "cable.connector.slash"
                    : progress.state.direction === "download" ? "macbook.and.iphone" : "iphone.and.arrow.forward.inward"
            size: 30
            tint: Theme.palette.accent
        }
    }

    Column {
        width: progress.width - 2 * progress.padding
        spacing: 5
        Text {
            objectName: "transferTitle"
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: progress.waiting ? Language.text("Соединение с устройством потеряно", "Connection to the device was lost")
                  : progress.state.direction === "download" ? Language.pair(HostTexts.pair(HostTexts.CopyingToHost))
                  : Language.text("Копирование на устройство", "Copying to device")
            font.pixelSize: 17
            font.weight: Font.Bold
            color: Theme.palette.textPrimary
        }
        Text {
            objectName: "transferStatus"
            textFormat: Text.PlainText
            width: parent.width
            wrapMode: Text.Wrap
            text: progress.cancelling ? Language.text("Останавливаем копирование…", "Stopping the transfer…")
                  : progress.waiting && progress.isDeviceConnected ? Language.text("Устройство снова подключено. Нажмите «Продолжить».", "The device is connected again. Click Continue.")
                  : progress.waiting ? Language.text("Подключите то же устройство по USB или Wi\u2011Fi, чтобы продолжить.", "Reconnect the same device over USB or Wi-Fi to continue.")
                  : progress.state.isPreparing ? Language.text("Подготовка файлов…", "Preparing files…")
                  : Language.text("Не отключайте устройство до завершения", "Keep the device connected until complete")
            font.pixelSize: 12
            color: Theme.palette.textSecondary
        }
    }

    Spinner {
        visible: progress.state.isPreparing === true && !progress.waiting
        size: 16
    }

    Column {
        visible: !(progress.state.isPreparing === true && !progress.waiting)
        width: progress.width - 2 * progress.padding
        spacing: 8
        ProgressBar {
            id: bar
            width: parent.width
            value: progress.fraction
            background: Rectangle {
                implicitHeight: 6
                radius: 3
                color: Theme.palette.surfaceSecondary
            }
            contentItem: Item {
                Rectangle {
                    width: bar.visualPosition * parent.width
                    height: parent.height
                    radius: 3
                    color: Theme.palette.accent
                }
            }
        }
        Row {
            spacing: 12
            Text {
                objectName: "transferPercentage"
                textFormat: Text.PlainText
                text: Math.round(progress.fraction * 100) + "%"
                font.pixelSize: 12
                font.weight: Font.DemiBold
                font.family: "monospace"
                color: Theme.palette.textPrimary
            }
            Text {
                textFormat: Text.PlainText
                text: progress.state.speedText ? progress.state.speedText : Language.text("Расчёт скорости…", "Calculating speed…")
                font.pixelSize: 12
                color: Theme.palette.textSecondary
            }
            Text {
                objectName: "transferRemaining"
                textFormat: Text.PlainText
                text: progress.state.estimatedTimeRemaining === undefined || progress.state.estimatedTimeRemaining === null
                      ? Language.text("Расчёт времени…", "Calculating time…")
                      : Language.text("Осталось " + progress.duration(progress.state.estimatedTimeRemaining),
                                      progress.duration(progress.state.estimatedTimeRemaining) + " remaining")
                font.pixelSize: 12
                color: Theme.palette.textSecondary
            }
        }
    }

    Row {
        visible: (progress.state.currentFileName || "").length > 0
        width: progress.width - 2 * progress.padding
        spacing: 8
        SymbolIcon {
            anchors.verticalCenter: parent.verticalCenter
            symbol: "doc.fill"
            size: 13
            tint: Theme.palette.accent
        }
        Text {
            id: counter
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            text: (progress.state.currentItemIndex || 0) + Language.text(" из ", " of ") + (progress.state.totalItemCount || 0)
            font.pixelSize: 11
            color: Theme.palette.textSecondary
        }
        Text {
            textFormat: Text.PlainText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 13 - counter.width - 2 * parent.spacing
            elide: Text.ElideMiddle
            text: progress.state.currentFileName || ""
            font.pixelSize: 11
            color: Theme.palette.textSecondary
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: progress.padding
        spacing: 10
        DialogButton {
            objectName: "transferContinueButton"
            visible: progress.waiting
            isDefault: true
            enabled: progress.isDeviceConnected && !progress.cancelling
            text: Language.text("Продолжить", "Continue")
            onClicked: progress.resume()
        }
        DialogButton {
            objectName: "transferCancelButton"
            minimumWidth: 110
            enabled: !progress.cancelling
            text: progress.cancelling ? Language.text("Отмена…", "Cancelling…") : Language.text("Отмена", "Cancel")
            onClicked: progress.cancel()
        }
    }
}
