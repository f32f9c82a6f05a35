// Listing the folder shown, the missing-folder fallback, the sidebar's standard locations,
// the order of the entries and moving between folders.
#include "browser/FileBrowserViewModel.h"

#include "async/CancelledError.h"
#include "async/OffMainThread.h"
#include "browser/BrowserPaths.h"
#include "device/model/DevicePath.h"
#include "device/model/ErrorDescription.h"
#include "device/repository/DeviceRepository.h"
#include "diagnostics/DiagnosticLogger.h"
#include "interface/AppLanguageManager.h"

// While a search is active, the search runs again instead of a folder listing.
void FileBrowserViewModel::loadFiles() {
    if (!device_) {
        return;
    }
    if (search_.isActive()) {
        searchAgain();
        return;
    }
    // The newest listing wins: one still running lists a folder the user has left, so it
    // stops and its answer is dropped.
    cancel(listingTask_);
    // The generation number is compared after every await. Any later call to loadFiles makes this
    // listing's results drop.
    const quint64 generation = ++listingGeneration_;
    listingTask_ = spawn(listCurrentFolder(*device_, locationCategory(currentPath_), generation));
}

// The path is read once at the start. Existence is checked first, and a missing folder goes to the
// fallback. After the background sort, the new list is published, the folder's missing mark is
// cleared, and the inspector is refreshed.
Task<void> FileBrowserViewModel::listCurrentFolder(AndroidDevice device, QString category,
                                                   quint64 generation) {
    Self self(this);
    const auto overtaken = [&] { return !self || generation != listingGeneration_; };
    setLoading(true);
    const QString path = currentPath_;
    try {
        const bool exists = co_await services_.repository.directoryExists(path, device);
        if (overtaken()) {
            co_return;
        }
        if (!exists) {
            co_await fallBackToInternalStorage(device, path, category, generation);
            co_return;
        }
        QList<DeviceFile> listed = co_await services_.repository.listFiles(path, device);
        QList<DeviceFile> sorted = co_await sortedInCurrentOrder(std::move(listed));
        if (overtaken()) {
            co_return;
        }
        QSet<QString> unavailable = unavailableFavoritePaths_;
        unavailable.remove(path);
        setUnavailableFavoritePaths(std::move(unavailable));
        publishFiles(std::move(sorted), sortOrder_);
        Selection kept = selection_;
        // Keeps only selected IDs that still have a row in the new list. For example, a deleted
        // file leaves the selection.
        kept.ids.removeIf([this](const QString& id) { return files_->rowOf(id) < 0; });
        setSelection(std::move(kept));
        updateSelectionSize();
        updatePhotoDetails();
        setErrorMessage(std::nullopt);
        DiagnosticLogger::shared().log(
            DiagnosticEvent::browserLoaded,
            {{QStringLiteral("item_count"), QString::number(files().size())},
             {QStringLiteral("location"), category}});
        setLoading(false);
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        // A newer listing owns the loading flag, so an overtaken or cancelled one returns without
        // touching it.
        if (overtaken() || isCancellation(failure)) {
            co_return;
        }
        DiagnosticLogger::shared().logError(DiagnosticEvent::browserFailed, QStringLiteral("list"),
                                            failure, {{QStringLiteral("location"), category}});
        setErrorMessage(errorDescription(failure));
        setLoading(false);
    }
}

// Marks the missing folder unavailable if it is a favourite. It then switches to internal storage
// and clears the selection before listing. Errors from here reach listCurrentFolder's catch. The
// sidebar locations are reloaded too.
Task<void> FileBrowserViewModel::fallBackToInternalStorage(AndroidDevice device,
                                                           QString missingPath, QString category,
                                                           quint64 generation) {
    Self self(this);
    if (services_.favorites.paths().contains(favoriteNormalizedPath(missingPath))) {
        QSet<QString> unavailable = unavailableFavoritePaths_;
        unavailable.insert(missingPath);
        setUnavailableFavoritePaths(std::move(unavailable));
    }
    setCurrentPath(internalStoragePath);
    clearSelection();
    setErrorMessage(localizedText(
        QStringLiteral("Папка больше не существует. Открыта внутренняя память устройства."),
        QStringLiteral("The folder no longer exists. Internal storage was opened.")));
    QList<DeviceFile> listed = co_await services_.repository.listFiles(internalStoragePath, device);
    QList<DeviceFile> sorted = co_await sortedInCurrentOrder(std::move(listed));
    if (!self || generation != listingGeneration_) {
        co_return;
    }
    publishFiles(std::move(sorted), sortOrder_);
    co_await loadLocations();
    if (!self || generation != listingGeneration_) {
        co_return;
    }
    DiagnosticLogger::shared().log(DiagnosticEvent::browserLocationMissing,
                                   {{QStringLiteral("location"), category}});
    setLoading(false);
}

// Internal storage is always first. Each standard location is checked in order, and its
// alternative path is tried only when the main path is missing. The alternative keeps the main
// location's icon. A failure shows its error and moves on to the next row, while cancellation is
// rethrown.
Task<void> FileBrowserViewModel::loadLocations() {
    if (!device_) {
        co_return;
    }
    Self self(this);
    const AndroidDevice device = *device_;
    QList<StorageLocation> found{internalStorageLocation()};
    for (const StandardLocation& row : checkedStandardLocations()) {
        try {
            if (co_await services_.repository.directoryExists(row.location.path, device)) {
                found.append(row.location);
            } else if (!row.alternativePath.isEmpty() &&
                       co_await services_.repository.directoryExists(row.alternativePath, device)) {
                found.append({row.alternativePath, row.location.icon});
            }
        } catch (...) {
            const std::exception_ptr failure = std::current_exception();
            if (!self || isCancellation(failure)) {
                throw;
            }
            setErrorMessage(errorDescription(failure));
        }
        if (!self) {
            co_return;
        }
    }
    assign(locations_, std::move(found), &FileBrowserViewModel::locationsChanged);
}

// The version increment lets resortFiles see that a newer list was published. shownOrder_ records
// the order of the list now shown.
void FileBrowserViewModel::publishFiles(QList<DeviceFile> files, SortOrder order) {
    ++filesVersion_;
    shownOrder_ = order;
    files_->setFiles(std::move(files), search_.root());
    files_->setSelectedIDs(selection_.ids);
}

// Sorts on a background thread and repeats when sortOrder_ changed meanwhile. For example,
// switching from name to size during a name sort discards the name result and sorts by size.
Task<QList<DeviceFile>> FileBrowserViewModel::sortedInCurrentOrder(QList<DeviceFile> files) {
    Self self(this);
    ++pendingSorts_;
    while (true) {
        const SortOrder order = sortOrder_;
        // Collating tens of thousands of names takes longer than a frame.
        auto sort = [files, order] { return sortedFiles(files, order); };
        QList<DeviceFile> sorted = co_await OffMainThread<QList<DeviceFile>>(sort);
        if (!self) {
            throw CancelledError();
        }
        if (order == sortOrder_) {
            --pendingSorts_;
            co_return sorted;
        }
    }
}

// The version is taken once, while insertedBatches_ is re-read on each pass. The loop re-sorts
// until no batch arrives during a sort.
Task<void> FileBrowserViewModel::resortFiles() {
    Self self(this);
    const quint64 version = filesVersion_;
    while (true) {
        const quint64 batches = insertedBatches_;
        QList<DeviceFile> sorted = co_await sortedInCurrentOrder(files());
        // A newer listing has been published meanwhile, already in the current order.
        if (!self || version != filesVersion_) {
            co_return;
        }
        // Search results that arrived meanwhile are not in `sorted` yet.
        if (batches == insertedBatches_) {
            publishFiles(std::move(sorted), sortOrder_);
            co_return;
        }
    }
}

// Choosing the same field flips the direction, and a new field starts ascending. For example, name
// ascending becomes name descending, then size ascending.
void FileBrowserViewModel::setSort(SortField field) {
    if (field == sortOrder_.field) {
        sortOrder_.ascending = !sortOrder_.ascending;
    } else {
        sortOrder_ = {field, true};
    }
    emit sortChanged();
    spawn(resortFiles());
}

// An unknown field name is ignored.
void FileBrowserViewModel::setSort(const QString& field) {
    if (const auto named = sortFieldNamed(field)) {
        setSort(*named);
    }
}

// Stops at the internal storage root.
void FileBrowserViewModel::navigateUp() {
    if (currentPath_ == internalStoragePath) {
        return;
    }
    endSearch(SearchEnd::leaveFolder);
    // The selection stays: the next listing keeps what is still there.
    setCurrentPath(deletingLastPathComponent(currentPath_));
    loadFiles();
}

// Unlike navigateUp, this clears the selection, since the new folder shares no items with the old
// one.
void FileBrowserViewModel::openLocation(const QString& path) {
    endSearch(SearchEnd::leaveFolder);
    setCurrentPath(path);
    clearSelection();
    loadFiles();
}

// Folders open, photos preview, and any other file becomes the only selected item while the anchor
// is kept.
void FileBrowserViewModel::open(const DeviceFile& file) {
    if (file.isDirectory) {
        openLocation(file.path);
    } else if (isPhotoPath(file.path)) {
        openPhotoPreview(file);
    } else {
        setSelection({{file.path}, selection_.anchor});
    }
}

void FileBrowserViewModel::openAt(int row) {
    if (const DeviceFile* file = fileAt(row)) {
        open(*file);
    }
}
