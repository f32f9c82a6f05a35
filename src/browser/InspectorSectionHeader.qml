// The title above a group of the inspector's facts ("Image properties", "Photo location").
import QtQuick
import Pavrel.Interface

Item {
    id: header

    property string text

    implicitHeight: title.implicitHeight + 26

    Text {
        id: title
        textFormat: Text.PlainText
        x: 16
        y: 18
        width: parent.width - 32
        text: header.text
        elide: Text.ElideRight
        font.pixelSize: 11
        font.weight: Font.Bold
        font.capitalization: Font.AllUppercase
        color: Theme.palette.textSecondary
    }
}
