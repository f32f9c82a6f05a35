// A plain button drawn as one symbol.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface

AbstractButton {
    id: button

    property string symbol
    property real size: 14
    property color tint: Theme.palette.textSecondary

    implicitWidth: size + 12
    implicitHeight: size + 12
    hoverEnabled: true

    background: Rectangle {
        radius: 6
        color: button.hovered ? Theme.palette.surfaceSecondary : "transparent"
    }
    contentItem: Item {
        SymbolIcon {
            anchors.centerIn: parent
            symbol: button.symbol
            size: button.size
            tint: button.tint
        }
    }
}
