// The photo preview's window: borderless, covering the screen, above the browser. Escape
// closes it at once; the close button after the fade. Either way `closeRequested` asks the
// browser to end the preview, which takes the window down.
import QtQuick
import QtQuick.Window
import Pavrel.Ui

Window {
    id: window

    property string fileName
    property var image
    property bool isLoading: false
    signal closeRequested

    flags: Qt.Window | Qt.FramelessWindowHint | Qt.WindowStaysOnTopHint
    // Without a window manager full screen is only a wish: the window covers the screen itself.
    x: Screen.virtualX
    y: Screen.virtualY
    width: Screen.width
    height: Screen.height
    color: "transparent"
    title: Language.text("Просмотр фото", "Photo preview")

    PhotoPreviewOverlay {
        // Escape closes at once, without the fade; every other key passes on.
        focus: true
        Keys.onEscapePressed: window.closeRequested()
        id: overlay
        anchors.fill: parent
        fileName: window.fileName
        image: window.image
        isLoading: window.isLoading
        onClose: window.closeRequested()
    }
}
