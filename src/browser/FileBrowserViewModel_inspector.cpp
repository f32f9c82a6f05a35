// The inspector's data for the selection (total size, photo details and place), row
// thumbnails and the full-size preview. Every selection change replaces the running tasks,
// and an answer for an item that is no longer selected or previewed is dropped.
#include "browser/FileBrowserViewModel.h"

#include "browser/BrowserPaths.h"
#include "device/model/ErrorDescription.h"
#include "device/repository/DeviceRepository.h"
#include "statistics/UsageStatistics.h"

// Gives nullopt when thumbnails are disabled or no device is set. Otherwise it asks the thumbnail
// service at row size.
Task<std::optional<QImage>> FileBrowserViewModel::loadThumbnail(DeviceFile file) {
    if (!services_.thumbnails.isEnabled() || !device_) {
        co_return std::nullopt;
    }
    co_return co_await services_.thumbnails.thumbnail(file, *device_, rowThumbnailSize);
}

// An empty selection or a missing device resets the size instead of measuring it.
void FileBrowserViewModel::updateSelectionSize() {
    if (device_ && !selection_.ids.isEmpty()) {
        selectionSize_.load(measureSelection(selectedFiles(), *device_));
    } else {
        selectionSize_.reset();
    }
}

// A nullopt total is passed on to finish as it is. On failure, the error is shown and loading
// stops. Cancelled or orphaned runs leave the state untouched.
Task<void> FileBrowserViewModel::measureSelection(QList<DeviceFile> items, AndroidDevice device) {
    Self self(this);
    try {
        const std::optional<qint64> size = co_await services_.repository.totalSize(items, device);
        if (!self || isCurrentTaskCancelled()) {
            co_return;
        }
        selectionSize_.finish(size);
    } catch (...) {
        if (!self || isCurrentTaskCancelled()) {
            co_return;
        }
        setErrorMessage(errorDescription(std::current_exception()));
        selectionSize_.setLoading(false);
    }
}

void FileBrowserViewModel::updatePhotoDetails() {
    // The place is reset first, so the previous photo's place is not shown beside new details.
    photoPlace_.reset();
    const QList<DeviceFile> selected = selectedFiles();
    const bool onePhoto = device_ && selected.size() == 1 && !selected.first().isDirectory &&
                          isPhotoPath(selected.first().path);
    if (onePhoto) {
        photoDetails_.load(readPhotoDetails(selected.first(), *device_));
    } else {
        photoDetails_.reset();
    }
}

// Works in two stages: details at inspector size, then, only when they carry a location, the place
// name. The place is published only while the first selected item still has this path.
Task<void> FileBrowserViewModel::readPhotoDetails(DeviceFile item, AndroidDevice device) {
    Self self(this);
    const std::optional<InspectorPhoto> details = co_await services_.photoDetails.photoDetails(
        item, device, inspectorPhotoSize, rowThumbnailSize, false);
    if (!self || isCurrentTaskCancelled()) {
        co_return;
    }
    photoDetails_.finish(details);
    if (!details || !details->location) {
        co_return;
    }
    photoPlace_.setLoading(true);
    const std::optional<QString> place = co_await services_.places.resolve(*details->location);
    if (!self || isCurrentTaskCancelled()) {
        co_return;
    }
    const QList<DeviceFile> selected = selectedFiles();
    if (selected.isEmpty() || selected.first().path != item.path) {
        co_return;
    }
    photoPlace_.finish(place);
}

void FileBrowserViewModel::openPhotoPreview(const DeviceFile& file) {
    if (!device_) {
        return;
    }
    // Statistics count a preview only when it opens a different file from the one already
    // previewed.
    if (previewedPhoto_ != file) {
        services_.statistics.track(AnalyticsEvent::photoPreviewOpened());
    }
    assign(previewedPhoto_, std::optional<DeviceFile>(file),
           &FileBrowserViewModel::previewedPhotoChanged);
    // The inspector's image stands in while the full-size one loads.
    const QList<DeviceFile> selected = selectedFiles();
    std::optional<QImage> shownAtOnce;
    // The inspector image is used only when this file is the first selected item and its details
    // have loaded.
    if (!selected.isEmpty() && selected.first().path == file.path && photoDetails_.value()) {
        shownAtOnce = photoDetails_.value()->preview;
    }
    photoPreview_.load(readFullSizePhoto(file, *device_), shownAtOnce);
}

// Asks for full-size details with sizes 0 and the final flag true. A result updates both the
// preview and the inspector details. Loading stops even when nothing came back.
Task<void> FileBrowserViewModel::readFullSizePhoto(DeviceFile file, AndroidDevice device) {
    Self self(this);
    const std::optional<InspectorPhoto> details =
        co_await services_.photoDetails.photoDetails(file, device, 0, 0, true);
    if (!self || isCurrentTaskCancelled() || !previewedPhoto_ ||
        previewedPhoto_->path != file.path) {
        co_return;
    }
    if (details) {
        photoPreview_.setValue(details->preview);
        photoDetails_.setValue(details);
    }
    photoPreview_.setLoading(false);
}

// Uses the same one-photo test as updatePhotoDetails. openPhotoPreview then checks for a device.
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

// Clears the loaded preview and then the previewed file, emitting previewedPhotoChanged.
void FileBrowserViewModel::closePhotoPreview() {
    photoPreview_.reset();
    assign(previewedPhoto_, std::optional<DeviceFile>(),
           &FileBrowserViewModel::previewedPhotoChanged);
}
