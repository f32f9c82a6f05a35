// The account of a transfer that skipped or could not copy items: the counts, then each item
// not copied with its reason, and Done.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui

Column {
    id: accountView

    // { summary, notCopied: [descriptions] }
    property var account: ({})
    signal close

    width: 430
    spacing: 16
    padding: 28

    Keys.onEscapePressed: accountView.close()
    Keys.onReturnPressed: accountView.close()
    Keys.onEnterPressed: accountView.close()

    Text {
        objectName: "transferAccountTitle"
        textFormat: Text.PlainText
        width: accountView.width - 2 * accountView.padding
        wrapMode: Text.Wrap
        text: Language.text("Копирование завершено", "Transfer finished")
        font.pixelSize: 17
        font.weight: Font.Bold
        color: Theme.palette.textPrimary
    }

    Text {
        objectName: "transferAccountSummary"
        textFormat: Text.PlainText
        width: accountView.width - 2 * accountView.padding
        wrapMode: Text.Wrap
        text: accountView.account.summary || ""
        font.pixelSize: 13
        color: Theme.palette.textPrimary
    }

    ScrollView {
        visible: notCopiedList.count > 0
        width: accountView.width - 2 * accountView.padding
        height: Math.min(notCopiedList.contentHeight, 180)
        clip: true
        ListView {
            id: notCopiedList
            objectName: "transferAccountNotCopied"
            model: accountView.account.notCopied || []
            spacing: 6
            delegate: Text {
                required property string modelData
                width: notCopiedList.width
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                text: modelData
                font.pixelSize: 12
                color: Theme.palette.textSecondary
            }
        }
    }

    Row {
        anchors.right: parent.right
        anchors.rightMargin: accountView.padding
        DialogButton {
            objectName: "transferAccountCloseButton"
            isDefault: true
            minimumWidth: 110
            text: Language.text("Готово", "Done")
            onClicked: accountView.close()
        }
    }
}
