// The browser with the windows it opens over itself: the full-size photo preview while the
// view model previews a photo, and the map of where a photo was taken.
import QtQuick
import Pavrel.Browser as Browser
import Pavrel.Photo as Photo

Item {
    id: screen

    required property var viewModel
    property var sheetRouter: null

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
        viewModel: screen.viewModel
        fileName: screen.viewModel && screen.viewModel.previewedPhoto ? screen.viewModel.previewedPhoto.name : ""
    }

    Photo.PhotoLocationMapPresenter {
        id: mapPresenter
    }

    // The windows belong to the browser: they go when it goes.
    Component.onDestruction: mapPresenter.dismiss()
}
