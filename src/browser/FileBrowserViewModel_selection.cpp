// Clicks and keys on entries, and emptying the selection.
#include "browser/FileBrowserViewModel.h"

#include "device/model/DeviceValues.h"

// `selectionAfterClick` derives the new selection from the list, the current selection, the
// clicked file and the Shift and Control flags. The size and photo details then follow the new
// selection.
void FileBrowserViewModel::select(const DeviceFile& file, Qt::KeyboardModifiers modifiers) {
    setSelection(selectionAfterClick(files(), selection_, file,
                                     modifiers.testFlag(Qt::ShiftModifier),
                                     modifiers.testFlag(Qt::ControlModifier)));
    updateSelectionSize();
    updatePhotoDetails();
}

// A row with no entry gives a null `fileAt`, and the click is ignored.
void FileBrowserViewModel::selectAt(int row, int modifiers) {
    if (const DeviceFile* file = fileAt(row)) {
        select(*file, Qt::KeyboardModifiers(modifiers));
    }
}

void FileBrowserViewModel::selectAll() {
    if (files().isEmpty()) {
        return;
    }
    setSelection(allSelected(files()));
    updateSelectionSize();
    updatePhotoDetails();
}

// Returns -1 when `rowAfterKey` gives no row, leaving the selection unchanged. `extend` acts as a
// Shift-click, growing the selection to the new row.
int FileBrowserViewModel::moveSelection(int key, int currentRow, bool extend) {
    const std::optional<int> row = rowAfterKey(key, currentRow, int(files().size()));
    if (!row) {
        return -1;
    }
    selectAt(*row, extend ? Qt::ShiftModifier : Qt::NoModifier);
    return *row;
}

// The text `typeAhead_` returns is matched against entry names. The result is -1 when no name
// starts with it, and then the selection is untouched.
int FileBrowserViewModel::typeAhead(const QString& text) {
    const int row = files_->rowOfNameStartingWith(typeAhead_.type(text));
    if (row >= 0) {
        selectAt(row, Qt::NoModifier);
    }
    return row;
}

// The selection's size, photo details, place and preview are reset directly instead of being
// recomputed from an empty selection.
void FileBrowserViewModel::clearSelection() {
    setSelection({});
    selectionSize_.reset();
    photoDetails_.reset();
    photoPlace_.reset();
    assign(previewedPhoto_, std::optional<DeviceFile>(),
           &FileBrowserViewModel::previewedPhotoChanged);
    photoPreview_.reset();
}

QVariantList FileBrowserViewModel::selectedFileValues() const {
    QVariantList values;
    for (const DeviceFile& file : selectedFiles()) {
        values.append(variantMap(file));
    }
    return values;
}
