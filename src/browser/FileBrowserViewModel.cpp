// Construction and the published state of the browser view model.
#include "browser/FileBrowserViewModel.h"

#include "browser/BrowserPaths.h"
#include "device/model/DeviceValues.h"
#include "interface/AppLanguageManager.h"

#include <algorithm>

// favoriteLocations_ is read once here from the favourites service, and currentPath_ starts at
// internal storage.
FileBrowserViewModel::FileBrowserViewModel(Services services, QObject* parent)
    : QObject(parent), services_(services), files_(new FileListModel(this)),
      currentPath_(internalStoragePath), locations_{internalStorageLocation()},
      favoriteLocations_(services_.favorites.locations()) {
    // The locations' titles and the transfer account are read in the interface language when
    // QML reads them.
    connect(&AppLanguageManager::shared(), &AppLanguageManager::currentChanged, this, [this] {
        // Only signals are emitted; QML re-reads these properties and so gets their text in the
        // new language.
        emit locationsChanged();
        emit favoriteLocationsChanged();
        emit transferAccountChanged();
        emit pathEntryErrorChanged();
    });
    // Forwards the thumbnail service's enabled changes as this object's property signal, with this
    // object as the context.
    services_.thumbnails.watchEnabled(this, [this] { emit thumbnailsEnabledChanged(); });
}

FileBrowserViewModel::~FileBrowserViewModel() {
    // Pointers to the three members let one helper cancel and reset each running task.
    for (auto* task : {&connectionMonitor_, &listingTask_, &transferTask_}) {
        cancel(*task);
    }
    if (const auto& session = dragSessions_.current()) {
        // Drag copies live in dragSessions_ rather than in the task members, so they need their
        // own loop. Unlike cancelCurrent, this neither marks the session cancelled nor ends its
        // turns.
        for (const TaskHandle<void>& task : std::as_const(session->tasks)) {
            task.cancel();
        }
    }
}

// The handle is dropped after cancelling, so a second call does nothing.
void FileBrowserViewModel::cancel(std::optional<TaskHandle<void>>& task) {
    if (task) {
        task->cancel();
        task.reset();
    }
}

QVariant FileBrowserViewModel::deviceValue() const {
    return optionalVariant(device_);
}

QStringList FileBrowserViewModel::selectedFileIDList() const {
    QStringList ids(selection_.ids.begin(), selection_.ids.end());
    // Sorting gives QML a stable order, since a set's iteration order is not defined.
    ids.sort();
    return ids;
}

QVariant FileBrowserViewModel::errorMessageValue() const {
    return errorMessage_ ? QVariant(*errorMessage_) : QVariant();
}

void FileBrowserViewModel::setErrorMessage(std::optional<QString> message) {
    // nullopt clears the message; errorMessageValue then returns an invalid QVariant.
    assign(errorMessage_, std::move(message), &FileBrowserViewModel::errorMessageChanged);
}

void FileBrowserViewModel::dismissErrorMessage() {
    setErrorMessage(std::nullopt);
}

void FileBrowserViewModel::setLoading(bool loading) {
    assign(isLoading_, loading, &FileBrowserViewModel::isLoadingChanged);
}

void FileBrowserViewModel::setCurrentPath(const QString& path) {
    assign(currentPath_, path, &FileBrowserViewModel::currentPathChanged);
}

void FileBrowserViewModel::setShowingNewFolder(bool showing) {
    assign(showingNewFolder_, showing, &FileBrowserViewModel::showingNewFolderChanged);
}

void FileBrowserViewModel::setNewFolderName(const QString& name) {
    assign(newFolderName_, name, &FileBrowserViewModel::newFolderNameChanged);
}

void FileBrowserViewModel::setShowingRename(bool showing) {
    assign(showingRename_, showing, &FileBrowserViewModel::showingRenameChanged);
}

void FileBrowserViewModel::setShowingDisconnectedAlert(bool showing) {
    assign(showingDisconnectedAlert_, showing,
           &FileBrowserViewModel::showingDisconnectedAlertChanged);
}

void FileBrowserViewModel::setRenameName(const QString& name) {
    assign(renameName_, name, &FileBrowserViewModel::renameNameChanged);
}

void FileBrowserViewModel::setSelection(Selection selection) {
    // The ids are compared before the move overwrites selection_. Only a change of ids updates the
    // list model and signals; other Selection fields are replaced without a signal.
    const bool idsChanged = selection.ids != selection_.ids;
    selection_ = std::move(selection);
    if (idsChanged) {
        files_->setSelectedIDs(selection_.ids);
        emit selectedFileIDsChanged();
    }
}

void FileBrowserViewModel::setUnavailableFavoritePaths(QSet<QString> paths) {
    assign(unavailableFavoritePaths_, std::move(paths),
           &FileBrowserViewModel::unavailableFavoritePathsChanged);
}

QVariantList FileBrowserViewModel::locationValues() const {
    QVariantList values;
    for (const StorageLocation& location : locations_) {
        values.append(variantMap(location));
    }
    return values;
}

QVariantList FileBrowserViewModel::favoriteLocationValues() const {
    QVariantList values;
    for (const StorageLocation& location : favoriteLocations_) {
        values.append(variantMap(location));
    }
    return values;
}

QStringList FileBrowserViewModel::unavailableFavoritePathList() const {
    // Sorted for the same reason as selectedFileIDList.
    QStringList paths(unavailableFavoritePaths_.begin(), unavailableFavoritePaths_.end());
    paths.sort();
    return paths;
}

QVariant FileBrowserViewModel::deviceInfoValue() const {
    return optionalVariant(deviceInfo_);
}

QString FileBrowserViewModel::sortFieldName() const {
    return ::sortFieldName(sortOrder_.field);
}

QVariant FileBrowserViewModel::selectedTotalSizeValue() const {
    return selectedTotalSize() ? QVariant(*selectedTotalSize()) : QVariant();
}

QVariant FileBrowserViewModel::selectedPhotoDetailsValue() const {
    const std::optional<InspectorPhoto>& photo = photoDetails_.value();
    // With no photo details, QML receives an invalid variant.
    if (!photo) {
        return {};
    }
    QVariantMap details{{QStringLiteral("preview"), photo->preview},
                        {QStringLiteral("metadata"), photo->metadata}};
    // The location key is present only when the photo has coordinates.
    if (const auto& location = photo->location) {
        details.insert(QStringLiteral("location"),
                       QVariantMap{{QStringLiteral("latitude"), location->latitude},
                                   {QStringLiteral("longitude"), location->longitude}});
    }
    return details;
}

QVariant FileBrowserViewModel::selectedPhotoPlaceValue() const {
    return selectedPhotoPlace() ? QVariant(*selectedPhotoPlace()) : QVariant();
}

QVariant FileBrowserViewModel::previewedPhotoValue() const {
    return optionalVariant(previewedPhoto_);
}

const DeviceFile* FileBrowserViewModel::fileAt(int row) const {
    // Out-of-range rows, including -1, give nullptr rather than failing.
    return row >= 0 && row < files().size() ? &files().at(row) : nullptr;
}

QList<DeviceFile> FileBrowserViewModel::selectedFiles() const {
    QList<DeviceFile> selected;
    // Keeps the order of files(), not the order of selection; a file is selected when its path is
    // among the ids.
    std::copy_if(files().begin(), files().end(), std::back_inserter(selected),
                 [this](const DeviceFile& file) { return selection_.ids.contains(file.path); });
    return selected;
}

QString FileBrowserViewModel::locationCategory(const QString& path) const {
    // Favourites are read from the store at each call, not from the favoriteLocations_ list taken
    // at construction.
    return ::locationCategory(path, services_.favorites.paths());
}
