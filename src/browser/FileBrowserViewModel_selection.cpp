// Clicks on entries and emptying the selection.
#include "browser/FileBrowserViewModel.h"

#include "device/model/DeviceValues.h"

void FileBrowserViewModel::select(const DeviceFile& file, Qt::KeyboardModifiers modifiers) {
    setSelection(selectionAfterClick(files(), selection_, file,
                                     modifiers.testFlag(Qt::ShiftModifier),
                                     modifiers.testFlag(Qt::ControlModifier)));
    updateSelectionSize();
    updatePhotoDetails();
}

void FileBrowserViewModel::selectAt(int row, int modifiers) {
    if (const DeviceFile* file = fileAt(row)) {
        select(*file, Qt::KeyboardModifiers(modifiers));
    }
}

void FileBrowserViewModel::clearSelection() {
    setSelection({});
    cancel(selectionSizeTask_);
    cancel(photoDetailsTask_);
    cancel(photoPreviewTask_);
    assign(selectedTotalSize_, std::optional<qint64>(),
           &FileBrowserViewModel::selectedTotalSizeChanged);
    assign(isCalculatingSelectedSize_, false,
           &FileBrowserViewModel::isCalculatingSelectedSizeChanged);
    assign(selectedPhotoDetails_, std::optional<InspectorPhoto>(),
           &FileBrowserViewModel::selectedPhotoDetailsChanged);
    assign(isLoadingPhotoDetails_, false, &FileBrowserViewModel::isLoadingPhotoDetailsChanged);
    assign(selectedPhotoPlace_, std::optional<QString>(),
           &FileBrowserViewModel::selectedPhotoPlaceChanged);
    assign(isResolvingPhotoPlace_, false, &FileBrowserViewModel::isResolvingPhotoPlaceChanged);
    assign(previewedPhoto_, std::optional<DeviceFile>(),
           &FileBrowserViewModel::previewedPhotoChanged);
    assign(photoPreviewImage_, std::optional<QImage>(),
           &FileBrowserViewModel::photoPreviewImageChanged);
    assign(isLoadingPhotoPreview_, false, &FileBrowserViewModel::isLoadingPhotoPreviewChanged);
}

QVariantList FileBrowserViewModel::selectedFileValues() const {
    QVariantList values;
    for (const DeviceFile& file : selectedFiles()) {
        values.append(variantMap(file));
    }
    return values;
}
