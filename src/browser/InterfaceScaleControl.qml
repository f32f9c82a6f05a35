// The browser scale: a slider from 50 % to 125 % between two text-size symbols, and the
// percentage, which resets to 100 %.
import QtQuick
import QtQuick.Controls
import Pavrel.Interface
import Pavrel.Ui
import Pavrel.Browser

Rectangle {
    id: control

    implicitWidth: smaller.width + slider.width + larger.width + reset.width + 3 * spacing + 20
    implicitHeight: 34
    radius: height / 2
    color: Qt.rgba(Theme.palette.surfaceSecondary.r, Theme.palette.surfaceSecondary.g,
                   Theme.palette.surfaceSecondary.b, 0.75)

    // Chained anchors rather than a Row: the Row placed the symbols over the slider.
    readonly property real spacing: 8

    Item {
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10

        SymbolIcon {
            id: smaller
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            symbol: "textformat.size.smaller"
            size: 12
        }
        Slider {
            id: slider
            objectName: "scaleSlider"
            anchors.left: smaller.right
            anchors.leftMargin: control.spacing
            anchors.verticalCenter: parent.verticalCenter
            width: 112
            from: BrowserInterfaceScale.minimum
            to: BrowserInterfaceScale.maximum
            stepSize: BrowserInterfaceScale.step
            snapMode: Slider.SnapAlways
            value: BrowserInterfaceScale.scale
            onMoved: BrowserInterfaceScale.scale = value
            // Dragging leaves the keyboard with the file list; Tab reaches the slider.
            focusPolicy: Qt.TabFocus
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: Language.text("Масштаб проводника", "Browser scale")

            background: Rectangle {
                x: slider.leftPadding
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: slider.availableWidth
                height: 4
                radius: 2
                color: Theme.palette.border

                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: parent.height
                    radius: 2
                    color: Theme.palette.accent
                }
            }
            handle: Rectangle {
                x: slider.leftPadding + slider.visualPosition * (slider.availableWidth - width)
                y: slider.topPadding + slider.availableHeight / 2 - height / 2
                width: 14
                height: 14
                radius: 7
                color: Theme.palette.surface
                border.width: slider.visualFocus ? 2 : 1
                border.color: slider.visualFocus ? Theme.palette.accent : Theme.palette.border
            }
        }
        SymbolIcon {
            id: larger
            anchors.left: slider.right
            anchors.leftMargin: control.spacing
            anchors.verticalCenter: parent.verticalCenter
            symbol: "textformat.size.larger"
            size: 15
        }
        AbstractButton {
            id: reset
            objectName: "scaleResetButton"
            anchors.left: larger.right
            anchors.leftMargin: control.spacing
            anchors.verticalCenter: parent.verticalCenter
            width: 36
            height: 20
            ToolTip.visible: hovered
            ToolTip.delay: 600
            ToolTip.text: Language.text("Сбросить масштаб", "Reset scale")
            hoverEnabled: true
            focusPolicy: Qt.TabFocus
            background: Rectangle {
                color: "transparent"
                radius: 4
                border.width: reset.visualFocus ? 2 : 0
                border.color: Theme.palette.accent
            }
            Keys.onReturnPressed: clicked()
            Keys.onEnterPressed: clicked()
            contentItem: Text {
                objectName: "scalePercentage"
                text: Math.round(BrowserInterfaceScale.scale * 100) + "%"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: "monospace"
                font.pixelSize: 10
                font.weight: Font.DemiBold
                color: Theme.palette.textSecondary
            }
            onClicked: BrowserInterfaceScale.reset()
        }
    }
}
