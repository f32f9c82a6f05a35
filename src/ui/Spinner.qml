// A small busy indicator: a turning arrow circle in one colour.
import QtQuick

SymbolIcon {
    id: spinner

    property bool running: visible

    symbol: "arrow.triangle.2.circlepath"
    size: 14

    RotationAnimator on rotation {
        from: 0
        to: 360
        duration: 900
        loops: Animation.Infinite
        running: spinner.running
    }
}
