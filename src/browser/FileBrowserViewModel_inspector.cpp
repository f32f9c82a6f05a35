// The inspector's data for the selection (total size, photo details and place), row
// thumbnails and the full-size preview. Every selection change replaces the running tasks,
// and an answer for an item that is no longer selected or previewed is dropped.
#include "browser/FileBrowserViewModel.h"

#include "browser/BrowserPaths.h"
#include "device/model/ErrorDescription.h"
#include "device/repository/DeviceRepository.h"
#include "statistics/UsageStatistics.h"

Task<std::optional<QImage>> FileBrowserViewModel::loadThumbnail(DeviceFile file) {
    if (!services_.thumbnails.isEnabled() || !device_) {
        co_return std::nullopt;
    }
    co_return co_await services_.thumbnails.thumbnail(file, *device_, rowThumbnailSize);
}

void FileBrowserViewModel::updateSelectionSize() {
    cancel(selectionSizeTask_);
    if (device_ && !selection_.ids.isEmpty()) {
        assign(selectedTotalSize_, std::optional<qint64>(),
               &FileBrowserViewModel::selectedTotalSizeChanged);
        assign(isCalculatingSelectedSize_, true,
               &FileBrowserViewModel::isCalculatingSelectedSizeChanged);
        selectionSizeTask_ = spawn(measureSelection(selectedFiles(), *device_));
        return;
    }
    assign(selectedTotalSize_, std::optional<qint64>(),
           &FileBrowserViewModel::selectedTotalSizeChanged);
    assign(isCalculatingSelectedSize_, false,
           &FileBrowserViewModel::isCalculatingSelectedSizeChanged);
}

Task<void> FileBrowserViewModel::measureSelection(QList<DeviceFile> items, AndroidDevice device) {
    Self self(this);
    try {
        const std::optional<qint64> size = co_await services_.repository.totalSize(items, device);
        if (!self || isCurrentTaskCancelled()) {
            co_return;
        }
        assign(selectedTotalSize_, size, &FileBrowserViewModel::selectedTotalSizeChanged);
    } catch (...) {
        if (!self || isCurrentTaskCancelled()) {
            co_return;
        }
        setErrorMessage(errorDescription(std::current_exception()));
    }
    assign(isCalculatingSelectedSize_, false,
           &FileBrowserViewModel::isCalculatingSelectedSizeChanged);
}

void FileBrowserViewModel::updatePhotoDetails() {
    cancel(photoDetailsTask_);
    assign(selectedPhotoDetails_, std::optional<InspectorPhoto>(),
           &FileBrowserViewModel::selectedPhotoDetailsChanged);
    assign(selectedPhotoPlace_, std::optional<QString>(),
           &FileBrowserViewModel::selectedPhotoPlaceChanged);
    assign(isResolvingPhotoPlace_, false, &FileBrowserViewModel::isResolvingPhotoPlaceChanged);
    const QList<DeviceFile> selected = selectedFiles();
    const bool onePhoto = device_ && selected.size() == 1 && !selected.first().isDirectory &&
                          isPhotoPath(selected.first().path);
    assign(isLoadingPhotoDetails_, onePhoto, &FileBrowserViewModel::isLoadingPhotoDetailsChanged);
    if (onePhoto) {
        photoDetailsTask_ = spawn(readPhotoDetails(selected.first(), *device_));
    }
}

Task<void> FileBrowserViewModel::readPhotoDetails(DeviceFile item, AndroidDevice device) {
    Self self(this);
    const std::optional<InspectorPhoto> details = co_await services_.photoDetails.photoDetails(
        item, device, inspectorPhotoSize, rowThumbnailSize, false);
    if (!self || isCurrentTaskCancelled()) {
        co_return;
    }
    assign(selectedPhotoDetails_, details, &FileBrowserViewModel::selectedPhotoDetailsChanged);
    assign(isLoadingPhotoDetails_, false, &FileBrowserViewModel::isLoadingPhotoDetailsChanged);
    if (!details || !details->location) {
        co_return;
    }
    assign(isResolvingPhotoPlace_, true, &FileBrowserViewModel::isResolvingPhotoPlaceChanged);
    const std::optional<QString> place = co_await services_.places.resolve(*details->location);
    if (!self || isCurrentTaskCancelled()) {
        co_return;
    }
    const QList<DeviceFile> selected = selectedFiles();
    if (selected.isEmpty() || selected.first().path != item.path) {
        co_return;
    }
    assign(selectedPhotoPlace_, place, &FileBrowserViewModel::selectedPhotoPlaceChanged);
    assign(isResolvingPhotoPlace_, false, &FileBrowserViewModel::isResolvingPhotoPlaceChanged);
}

void FileBrowserViewModel::openPhotoPreview(const DeviceFile& file) {
    if (!device_) {
        return;
    }
    cancel(photoPreviewTask_);
    if (previewedPhoto_ != file) {
        services_.statistics.track(AnalyticsEvent::photoPreviewOpened());
    }
    assign(previewedPhoto_, std::optional<DeviceFile>(file),
           &FileBrowserViewModel::previewedPhotoChanged);
    // The inspector's image stands in while the full-size one loads.
    const QList<DeviceFile> selected = selectedFiles();
    std::optional<QImage> shownAtOnce;
    if (!selected.isEmpty() && selected.first().path == file.path && selectedPhotoDetails_) {
        shownAtOnce = selectedPhotoDetails_->preview;
    }
    assign(photoPreviewImage_, shownAtOnce, &FileBrowserViewModel::photoPreviewImageChanged);
    assign(isLoadingPhotoPreview_, true, &FileBrowserViewModel::isLoadingPhotoPreviewChanged);
    photoPreviewTask_ = spawn(readFullSizePhoto(file, *device_));
}

Task<void> FileBrowserViewModel::readFullSizePhoto(DeviceFile file, AndroidDevice device) {
    Self self(this);
    const std::optional<InspectorPhoto> details =
        co_await services_.photoDetails.photoDetails(file, device, 0, 0, true);
    if (!self || isCurrentTaskCancelled() || !previewedPhoto_ ||
        previewedPhoto_->path != file.path) {
        co_return;
    }
    if (details) {
        assign(photoPreviewImage_, std::optional<QImage>(details->preview),
               &FileBrowserViewModel::photoPreviewImageChanged);
        assign(selectedPhotoDetails_, details, &FileBrowserViewModel::selectedPhotoDetailsChanged);
    }
    assign(isLoadingPhotoPreview_, false, &FileBrowserViewModel::isLoadingPhotoPreviewChanged);
}

void FileBrowserViewModel::openSelectedPhotoPreview() {
    const QList<DeviceFile> selected = selectedFiles();
    if (selected.size() == 1 && !selected.first().isDirectory &&
        isPhotoPath(selected.first().path)) {
        openPhotoPreview(selected.first());
    }
}

void FileBrowserViewModel::notePhotoMapOpened() {
    services_.statistics.track(AnalyticsEvent::photoMapOpened());
}

void FileBrowserViewModel::closePhotoPreview() {
    cancel(photoPreviewTask_);
    assign(previewedPhoto_, std::optional<DeviceFile>(),
           &FileBrowserViewModel::previewedPhotoChanged);
    assign(photoPreviewImage_, std::optional<QImage>(),
           &FileBrowserViewModel::photoPreviewImageChanged);
    assign(isLoadingPhotoPreview_, false, &FileBrowserViewModel::isLoadingPhotoPreviewChanged);
}
