// An alert: a title, a message or a text field, and a row of buttons. Return presses the
// default action and Escape the cancel action, also while the text field has focus.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

AppSheet {
    id: alert

    property string title
    property string message
    property bool hasTextField: false
    property string placeholder
    property alias fieldText: field.text
    default property alias buttons: buttonRow.data

    signal defaultAction
    signal cancelAction

    width: 340

    // A button clicked the last time would otherwise keep the keyboard: Return would press it.
    onAboutToShow: {
        if (hasTextField)
            field.focus = true
        else
            column.focus = true
    }
    onOpened: {
        if (hasTextField) {
            field.forceActiveFocus()
            field.selectAll()
        } else {
            keyCatcher.forceActiveFocus()
        }
    }

    contentItem: FocusScope {
        id: keyCatcher
        objectName: alert.objectName
        // Takes the popup's focus from the moment it opens, not only once it has faded in.
        focus: true
        implicitHeight: column.implicitHeight + 40
        Keys.onReturnPressed: alert.defaultAction()
        Keys.onEnterPressed: alert.defaultAction()
        Keys.onEscapePressed: alert.cancelAction()

        Column {
            id: column
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            Text {
                objectName: "alertTitle"
                textFormat: Text.PlainText
                width: parent.width
                text: alert.title
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 14
                font.weight: Font.Bold
                color: Theme.palette.textPrimary
            }
            Text {
                objectName: "alertMessage"
                textFormat: Text.PlainText
                width: parent.width
                visible: alert.message.length > 0
                text: alert.message
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 12
                color: Theme.palette.textPrimary
            }
            AppTextField {
                id: field
                objectName: "alertTextField"
                visible: alert.hasTextField
                width: parent.width
                placeholderText: alert.placeholder
                Keys.onReturnPressed: alert.defaultAction()
                Keys.onEnterPressed: alert.defaultAction()
                Keys.onEscapePressed: alert.cancelAction()
            }
            Flow {
                id: buttonRow
                width: parent.width
                spacing: 8
                layoutDirection: Qt.RightToLeft
            }
        }
    }
}
