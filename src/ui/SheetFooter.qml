// The footer of every sheet: a divider and "Done", which Return and Escape also press.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

Item {
    id: footer

    signal done

    implicitHeight: doneButton.implicitHeight + 33
    implicitWidth: doneButton.implicitWidth + 32

    Rectangle {
        width: parent.width
        height: 1
        color: Theme.palette.border
    }

    DialogButton {
        id: doneButton
        objectName: "doneButton"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        anchors.verticalCenterOffset: 0.5
        text: Language.text("Готово", "Done")
        isDefault: true
        onClicked: footer.done()
    }

    // Only while the footer is on screen: a closed sheet must leave Return to the window.
    Shortcut {
        enabled: footer.enabled && footer.visible
        sequences: ["Return", "Enter", "Escape"]
        onActivated: footer.done()
    }
}
