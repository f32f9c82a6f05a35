// The folder shown, which a click or Ctrl+L turns into a field for typing another one:
// Return asks to open it, Escape or leaving the field puts the path back.
import QtQuick
import Pavrel.Interface
import Pavrel.Ui

Item {
    id: pathField

    property string path
    property real interfaceScale: 1
    property bool isEditing: false
    readonly property bool hasKeyboard: field.activeFocus
    signal submitted(string text)
    signal cancelled

    function beginEditing() {
        field.text = path
        isEditing = true
        field.forceActiveFocus()
        field.selectAll()
    }
    function endEditing() {
        isEditing = false
    }

    implicitHeight: field.implicitHeight

    Text {
        objectName: "currentPath"
        textFormat: Text.PlainText
        visible: !pathField.isEditing
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, parent.width)
        elide: Text.ElideMiddle
        text: pathField.path
        font.family: "monospace"
        font.pixelSize: 12 * pathField.interfaceScale
        color: Theme.palette.textSecondary

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onClicked: pathField.beginEditing()
        }
    }

    AppTextField {
        id: field
        objectName: "pathField"
        visible: pathField.isEditing
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        implicitHeight: 26 * pathField.interfaceScale
        font.family: "monospace"
        font.pixelSize: 12 * pathField.interfaceScale
        placeholderText: Language.text("Путь к папке, например /sdcard/DCIM",
                                       "Folder path, such as /sdcard/DCIM")
        onAccepted: pathField.submitted(text)
        Keys.onEscapePressed: pathField.cancelled()
        onActiveFocusChanged: if (!activeFocus && pathField.isEditing) pathField.cancelled()
    }
}
