// A system symbol drawn from the icon table, tinted with one colour.
import QtQuick
import QtQuick.Controls.impl
import Pavrel.Interface

IconImage {
    property string symbol
    property real size: 16
    property color tint: Theme.palette.textSecondary

    source: Icons.source(symbol)
    sourceSize: Qt.size(size, size)
    width: size
    height: size
    color: tint
    fillMode: Image.PreserveAspectFit
}
