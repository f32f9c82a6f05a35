// Opens the map window for a photo's position and closes it; while one is open, a second
// present() is ignored, even for another photo.
import QtQuick

QtObject {
    id: presenter

    property Window window: null
    // The screen to cover: the browser window's; the primary screen when null.
    property var hostScreen: null

    property Component windowComponent: Component {
        PhotoLocationMapWindow {
            onCloseRequested: presenter.dismiss()
        }
    }

    // `placeName` is the resolved place, or undefined when there is none.
    function present(latitude, longitude, fileName, placeName) {
        if (window)
            return
        window = windowComponent.createObject(null, {
            latitude: latitude,
            longitude: longitude,
            fileName: fileName,
            placeName: placeName
        })
        if (hostScreen)
            window.screen = hostScreen
        window.showFullScreen()
        window.requestActivate()
    }

    function dismiss() {
        if (!window)
            return
        const closing = window
        window = null
        closing.hide()
        closing.destroy()
    }
}
