// The browser with the windows it opens over itself, on the browser window's screen: the
// full-size photo preview while the view model previews a photo, and the map of where a photo
// was taken.
import QtQuick
import QtQuick.Window
import Pavrel.Browser as Browser
import Pavrel.Photo as Photo
import Pavrel.Settings as Settings

Item {
    id: screen

    required property var viewModel
    property var sheetRouter: null
    // The browser view, whose commands the menu bar offers.
    readonly property alias browser: browser

    function focusList() {
        browser.focusList()
    }

    Browser.FileBrowserView {
        id: browser
        anchors.fill: parent
        viewModel: screen.viewModel
        sheetRouter: screen.sheetRouter
        onPhotoMapRequested: (latitude, longitude, fileName, placeName) =>
                             mapPresenter.present(latitude, longitude, fileName, placeName)
    }

    Photo.PhotoPreviewPresenter {
        id: previewPresenter
        viewModel: screen.viewModel
        fileName: screen.viewModel && screen.viewModel.previewedPhoto ? screen.viewModel.previewedPhoto.name : ""
        hostScreen: screen.Window.window ? screen.Window.window.screen : null
    }

    Photo.PhotoLocationMapPresenter {
        id: mapPresenter
        hostScreen: screen.Window.window ? screen.Window.window.screen : null
    }

    // The update dialog speaks for the whole application: the full-screen photo windows, which
    // would stay usable and stand above it, step aside until it is answered.
    Connections {
        target: Settings.UpdateDialogModel
        function onPresentedChanged() {
            for (const window of [previewPresenter.item, mapPresenter.window]) {
                if (!window)
                    continue
                if (Settings.UpdateDialogModel.isPresented)
                    window.hide()
                else
                    window.showFullScreen()
            }
        }
    }

    // The windows belong to the browser: they go when it goes.
    Component.onDestruction: mapPresenter.dismiss()
}
