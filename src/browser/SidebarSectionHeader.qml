// A section title of the sidebar.
import QtQuick
import Pavrel.Interface

Text {
    textFormat: Text.PlainText
    leftPadding: 14
    topPadding: 18
    font.pixelSize: 10
    font.weight: Font.DemiBold
    color: Theme.palette.textSecondary
}
