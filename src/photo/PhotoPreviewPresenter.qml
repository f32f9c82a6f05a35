// Shows the preview window while the browser previews a photo and takes it down when the
// preview ends: at most one window, whose content follows the previewed photo.
import QtQuick

Loader {
    id: presenter

    // The browser's view model: previewedPhoto, photoPreviewImage, isLoadingPhotoPreview,
    // closePhotoPreview().
    property var viewModel
    // The previewed photo's name.
    property string fileName
    // The screen to cover: the browser window's; the primary screen when null.
    property var hostScreen: null

    active: !!viewModel && !!viewModel.previewedPhoto
    sourceComponent: PhotoPreviewWindow {
        fileName: presenter.fileName
        image: presenter.viewModel.photoPreviewImage
        isLoading: presenter.viewModel.isLoadingPhotoPreview
        onCloseRequested: presenter.viewModel.closePhotoPreview()
        Component.onCompleted: {
            if (presenter.hostScreen)
                screen = presenter.hostScreen
            showFullScreen()
            requestActivate()
        }
    }
}
