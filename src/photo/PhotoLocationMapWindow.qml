// The map window: borderless, covering the screen, above the browser. Escape closes it at
// once; the close button after the fade.
import QtQuick
import QtQuick.Window
import Pavrel.Ui

Window {
    id: window

    property real latitude
    property real longitude
    property string fileName
    property var placeName
    signal closeRequested

    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    // Without a window manager full screen is only a wish: the window covers the screen itself.
    x: Screen.virtualX
    y: Screen.virtualY
    width: Screen.width
    height: Screen.height
    color: "transparent"
    title: Language.text("Место съёмки на карте", "Photo location on map")

    PhotoLocationMapView {
        // Escape closes at once, without the fade; every other key passes on.
        focus: true
        Keys.onEscapePressed: window.closeRequested()
        anchors.fill: parent
        latitude: window.latitude
        longitude: window.longitude
        fileName: window.fileName
        placeName: window.placeName
        onClose: window.closeRequested()
    }
}
