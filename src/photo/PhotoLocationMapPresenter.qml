// Opens the map window for a photo's position and closes it; while one is open, a second
// present() is ignored, even for another photo.
import QtQuick

QtObject {
    id: presenter

    property Window window: null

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
