// The round close button of the full-screen windows.
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.impl
import Pavrel.Interface
import Pavrel.Ui

AbstractButton {
    id: button

    implicitWidth: 40
    implicitHeight: 40
    hoverEnabled: true
    ToolTip.visible: hovered
    ToolTip.delay: 600
    ToolTip.text: Language.text("Закрыть", "Close")
    Accessible.name: ToolTip.text

    background: GlassCapsule {}
    contentItem: Item {
        IconImage {
            anchors.centerIn: parent
            source: Icons.source("xmark")
            sourceSize: Qt.size(13, 13)
            color: Theme.palette.textPrimary
        }
    }
}
