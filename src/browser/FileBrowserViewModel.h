// The state behind the file browser window: the device being browsed, the folder shown and
// its entries in the chosen order, the selection, the sidebar's locations and favourites,
// the device card, the inspector's data, and the flags that open the browser's sheets and
// alerts. One class; each concern lives in its own source file (FileBrowserViewModel_*.cpp),
// and the state with rules of its own in a collaborator: the transfer meter, the drag
// sessions, the inspector's loadable values and the list's keyboard rules.
#pragma once

#include "async/Clock.h"
#include "async/OneShotWaiters.h"
#include "async/Spawn.h"
#include "browser/DragSessions.h"
#include "browser/FavoriteLocationsStore.h"
#include "browser/FileListModel.h"
#include "browser/FileSorting.h"
#include "browser/FileTransferState.h"
#include "browser/ListKeyboard.h"
#include "browser/LoadableValue.h"
#include "browser/PathEntryProblem.h"
#include "browser/PhotoInspectorServices.h"
#include "browser/SearchSession.h"
#include "browser/Selection.h"
#include "browser/TransferAccount.h"
#include "browser/TransferMeter.h"
#include "browser/TransferNames.h"
#include "browser/TransferPanels.h"
#include "device/model/AndroidDevice.h"
#include "device/model/DeviceInfo.h"
#include "device/model/StorageLocation.h"
#include "device/model/TransferProgress.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <variant>

class DeviceRepository;
class UsageStatistics;

class FileBrowserViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The route owns the browser view model")

    // Optional values are undefined in QML when absent.
    Q_PROPERTY(QVariant device READ deviceValue NOTIFY deviceChanged)
    Q_PROPERTY(FileListModel* files READ fileList CONSTANT)
    Q_PROPERTY(QString currentPath READ currentPath NOTIFY currentPathChanged)
    Q_PROPERTY(QStringList selectedFileIDs READ selectedFileIDList NOTIFY selectedFileIDsChanged)
    // The selected entries in list order, for the inspector.
    Q_PROPERTY(QVariantList selectedFiles READ selectedFileValues NOTIFY selectedFileIDsChanged)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged)
    // Why the folder typed into the path bar was not opened; undefined when it was not refused.
    Q_PROPERTY(QVariant pathEntryError READ pathEntryErrorValue NOTIFY pathEntryErrorChanged)
    Q_PROPERTY(bool isCheckingPath READ isCheckingPath NOTIFY isCheckingPathChanged)
    // The search field's text; results stand in place of the folder's entries while it holds
    // one.
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchChanged)
    Q_PROPERTY(bool isSearchActive READ isSearchActive NOTIFY searchChanged)
    Q_PROPERTY(bool isSearching READ isSearching NOTIFY searchChanged)
    // The latest search ran to its end; with no rows, it found nothing.
    Q_PROPERTY(bool isSearchFinished READ isSearchFinished NOTIFY searchChanged)
    // The search stopped at the limit of results while more matched.
    Q_PROPERTY(bool searchMoreExist READ searchMoreExist NOTIFY searchChanged)
    Q_PROPERTY(int searchResultLimit READ searchResultLimit CONSTANT)
    Q_PROPERTY(QVariant errorMessage READ errorMessageValue NOTIFY errorMessageChanged)
    Q_PROPERTY(bool showingNewFolder READ showingNewFolder WRITE setShowingNewFolder NOTIFY
                   showingNewFolderChanged)
    Q_PROPERTY(
        QString newFolderName READ newFolderName WRITE setNewFolderName NOTIFY newFolderNameChanged)
    Q_PROPERTY(
        bool showingRename READ showingRename WRITE setShowingRename NOTIFY showingRenameChanged)
    Q_PROPERTY(bool showingDisconnectedAlert READ showingDisconnectedAlert WRITE
                   setShowingDisconnectedAlert NOTIFY showingDisconnectedAlertChanged)
    Q_PROPERTY(QString renameName READ renameName WRITE setRenameName NOTIFY renameNameChanged)
    Q_PROPERTY(bool isConnected READ isConnected NOTIFY isConnectedChanged)
    Q_PROPERTY(QVariantList locations READ locationValues NOTIFY locationsChanged)
    Q_PROPERTY(
        QVariantList favoriteLocations READ favoriteLocationValues NOTIFY favoriteLocationsChanged)
    Q_PROPERTY(QStringList unavailableFavoritePaths READ unavailableFavoritePathList NOTIFY
                   unavailableFavoritePathsChanged)
    Q_PROPERTY(QVariant deviceInfo READ deviceInfoValue NOTIFY deviceInfoChanged)
    // "name", "size" or "modified".
    Q_PROPERTY(QString sortField READ sortFieldName NOTIFY sortChanged)
    Q_PROPERTY(bool sortAscending READ sortAscending NOTIFY sortChanged)
    Q_PROPERTY(
        QVariant selectedTotalSize READ selectedTotalSizeValue NOTIFY selectedTotalSizeChanged)
    Q_PROPERTY(bool isCalculatingSelectedSize READ isCalculatingSelectedSize NOTIFY
                   isCalculatingSelectedSizeChanged)
    Q_PROPERTY(QVariant selectedPhotoDetails READ selectedPhotoDetailsValue NOTIFY
                   selectedPhotoDetailsChanged)
    Q_PROPERTY(
        bool isLoadingPhotoDetails READ isLoadingPhotoDetails NOTIFY isLoadingPhotoDetailsChanged)
    Q_PROPERTY(
        QVariant selectedPhotoPlace READ selectedPhotoPlaceValue NOTIFY selectedPhotoPlaceChanged)
    Q_PROPERTY(
        bool isResolvingPhotoPlace READ isResolvingPhotoPlace NOTIFY isResolvingPhotoPlaceChanged)
    // The user's setting for photo thumbnails in rows.
    Q_PROPERTY(bool thumbnailsEnabled READ thumbnailsEnabled NOTIFY thumbnailsEnabledChanged)
    Q_PROPERTY(QVariant previewedPhoto READ previewedPhotoValue NOTIFY previewedPhotoChanged)
    Q_PROPERTY(QImage photoPreviewImage READ photoPreviewImageValue NOTIFY photoPreviewImageChanged)
    Q_PROPERTY(
        bool isLoadingPhotoPreview READ isLoadingPhotoPreview NOTIFY isLoadingPhotoPreviewChanged)
    // The running transfer's progress; undefined when none runs.
    Q_PROPERTY(QVariant transferState READ transferStateValue NOTIFY transferStateChanged)
    // The account of the transfer that just ended, until the user closes it; undefined otherwise.
    Q_PROPERTY(QVariant transferAccount READ transferAccountValue NOTIFY transferAccountChanged)
    // The open name-conflict question ({id, names}); undefined when none is open.
    Q_PROPERTY(QVariant transferConflictState READ transferConflictStateValue NOTIFY
                   transferConflictStateChanged)

public:
    using SortField = ::SortField;

    static constexpr std::chrono::seconds connectionCheckInterval{3};
    static constexpr int rowThumbnailSize = 160;
    static constexpr int inspectorPhotoSize = 280;

    // Everything the browser works with besides its own state.
    struct TransferConflictState {
        QUuid id;
        QStringList names;
        bool operator==(const TransferConflictState&) const = default;
    };
    struct PendingUpload {
        QList<QUrl> urls;
    };
    struct PendingDownload {
        QList<DeviceFile> files;
        QUrl folder;
    };
    struct PendingDrag {
        QUuid sessionID;
    };
    using PendingTransfer = std::variant<PendingUpload, PendingDownload, PendingDrag>;
    using DragConflictResolution = ::DragConflictResolution;
    using DragTransferSession = ::DragTransferSession;

    static const QStringList connectionLossPhrases;

    struct Services {
        DeviceRepository& repository;
        UsageStatistics& statistics;
        ThumbnailProvider& thumbnails;
        PhotoDetailsReader& photoDetails;
        PhotoPlaceResolving& places;
        FavoriteLocationsStore& favorites = FavoriteLocationsStore::shared();
        Clock& clock = steadyClock();
    };

    explicit FileBrowserViewModel(Services services, QObject* parent = nullptr);
    ~FileBrowserViewModel() override;

    // Plain accessors of the published state.
    const std::optional<AndroidDevice>& device() const { return device_; }
    QVariant deviceValue() const;
    const QList<DeviceFile>& files() const { return files_->files(); }
    FileListModel* fileList() const { return files_; }
    const QString& currentPath() const { return currentPath_; }
    const QSet<QString>& selectedFileIDs() const { return selection_.ids; }
    QStringList selectedFileIDList() const;
    const std::optional<QString>& selectionAnchorID() const { return selection_.anchor; }
    bool isLoading() const { return isLoading_; }
    const std::optional<PathEntryProblem>& pathEntryProblem() const { return pathProblem_.value(); }
    QVariant pathEntryErrorValue() const;
    bool isCheckingPath() const { return pathProblem_.isLoading(); }
    const QString& searchText() const { return search_.text(); }
    void setSearchText(const QString& text);
    bool isSearchActive() const { return search_.isActive(); }
    bool isSearching() const { return search_.isSearching(); }
    bool isSearchFinished() const { return search_.isFinished(); }
    bool searchMoreExist() const { return search_.moreExist(); }
    static int searchResultLimit() { return SearchSession::resultLimit; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    QVariant errorMessageValue() const;
    bool showingNewFolder() const { return showingNewFolder_; }
    void setShowingNewFolder(bool showing);
    const QString& newFolderName() const { return newFolderName_; }
    void setNewFolderName(const QString& name);
    bool showingRename() const { return showingRename_; }
    void setShowingRename(bool showing);
    bool showingDisconnectedAlert() const { return showingDisconnectedAlert_; }
    void setShowingDisconnectedAlert(bool showing);
    const QString& renameName() const { return renameName_; }
    void setRenameName(const QString& name);
    const std::optional<DeviceFile>& fileBeingRenamed() const { return fileBeingRenamed_; }
    bool isConnected() const { return isConnected_; }
    const QList<StorageLocation>& locations() const { return locations_; }
    QVariantList locationValues() const;
    const QList<StorageLocation>& favoriteLocations() const { return favoriteLocations_; }
    QVariantList favoriteLocationValues() const;
    const QSet<QString>& unavailableFavoritePaths() const { return unavailableFavoritePaths_; }
    QStringList unavailableFavoritePathList() const;
    const std::optional<DeviceInfo>& deviceInfo() const { return deviceInfo_; }
    QVariant deviceInfoValue() const;
    SortField sortField() const { return sortOrder_.field; }
    QString sortFieldName() const;
    bool sortAscending() const { return sortOrder_.ascending; }
    const std::optional<qint64>& selectedTotalSize() const { return selectionSize_.value(); }
    QVariant selectedTotalSizeValue() const;
    bool isCalculatingSelectedSize() const { return selectionSize_.isLoading(); }
    const std::optional<InspectorPhoto>& selectedPhotoDetails() const {
        return photoDetails_.value();
    }
    QVariant selectedPhotoDetailsValue() const;
    bool isLoadingPhotoDetails() const { return photoDetails_.isLoading(); }
    const std::optional<QString>& selectedPhotoPlace() const { return photoPlace_.value(); }
    QVariant selectedPhotoPlaceValue() const;
    bool isResolvingPhotoPlace() const { return photoPlace_.isLoading(); }
    bool thumbnailsEnabled() const { return services_.thumbnails.isEnabled(); }
    const std::optional<DeviceFile>& previewedPhoto() const { return previewedPhoto_; }
    QVariant previewedPhotoValue() const;
    const std::optional<QImage>& photoPreviewImage() const { return photoPreview_.value(); }
    QImage photoPreviewImageValue() const { return photoPreview_.value().value_or(QImage()); }
    bool isLoadingPhotoPreview() const { return photoPreview_.isLoading(); }
    const std::optional<FileTransferState>& transferState() const { return transferState_; }
    QVariant transferStateValue() const;
    const std::optional<TransferOutcome>& transferAccount() const { return transferAccount_; }
    QVariant transferAccountValue() const;
    const std::optional<TransferConflictState>& transferConflictState() const {
        return transferConflictState_;
    }
    QVariant transferConflictStateValue() const;
    const std::optional<DragTransferSession>& dragTransferSession() const {
        return dragSessions_.current();
    }
    // Sorts run off the main thread; true until the last one has published its order.
    bool isSorting() const { return pendingSorts_ > 0; }

    // Set by the route; called after the user disconnects.
    std::function<void()> onDisconnect;

    // Navigation, listing, sorting and selection.
    Q_INVOKABLE void loadFiles();
    Task<void> loadLocations();
    Q_INVOKABLE void navigateUp();
    Q_INVOKABLE void openLocation(const QString& path);
    // The path bar: opens the typed folder once the phone has it as a folder (then
    // pathEntryOpened), or says why not and stays where it is.
    Q_INVOKABLE void goToPath(const QString& typed);
    Q_INVOKABLE void cancelPathEntry();
    // Escape in the search field: the folder comes back as it was before the search.
    Q_INVOKABLE void cancelSearch() { endSearch(SearchEnd::restoreFolder); }
    void open(const DeviceFile& file);
    Q_INVOKABLE void openAt(int row);
    void select(const DeviceFile& file, Qt::KeyboardModifiers modifiers);
    Q_INVOKABLE void selectAt(int row, int modifiers);
    Q_INVOKABLE void clearSelection();
    // The list's keys. Moving ones (Up, Down, Home, End) select the row they reach from
    // `currentRow`, extending from the anchor with Shift; type-ahead selects the first name
    // beginning with what was typed. Both answer the row selected, or -1 when none was.
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE int moveSelection(int key, int currentRow, bool extend);
    Q_INVOKABLE int typeAhead(const QString& text);
    void setSort(SortField field);
    Q_INVOKABLE void setSort(const QString& field);
    QList<DeviceFile> selectedFiles() const;
    QVariantList selectedFileValues() const;
    QString locationCategory(const QString& path) const;
    // The guard of every device-changing action: false, with the disconnected alert on the
    // next turn of the event loop, when no connected device is attached.
    Q_INVOKABLE bool requireConnectedDevice();
    Q_INVOKABLE void dismissErrorMessage();

    // New folder, rename, delete.
    Q_INVOKABLE void beginNewFolder();
    Q_INVOKABLE void createFolder();
    // The toolbar's rename: the one selected entry.
    Q_INVOKABLE void renameSelection();
    void beginRename(const DeviceFile& file);
    Q_INVOKABLE void beginRenameAt(int row);
    Q_INVOKABLE void commitRename();
    Q_INVOKABLE void deleteSelection();
    Task<void> deleteFiles(QList<DeviceFile> items, AndroidDevice device);

    // The device: attaching, watching the connection, the device card, disconnecting.
    void openDevice(const AndroidDevice& device);
    void startConnectionMonitor();
    Task<void> refreshDeviceInfo();
    Q_INVOKABLE void disconnect();

    // Transfers: uploads into the folder shown, downloads of the selection, and the copies
    // that items dragged out of the window promise. One at a time.
    void setTransferPanels(TransferPanels* panels) { transferPanels_ = panels; }
    Q_INVOKABLE void showUploadPanel();
    // Also the target of local items dropped onto the window.
    Q_INVOKABLE void upload(const QList<QUrl>& urls);
    Q_INVOKABLE void showDownloadPanel();
    void download(const QList<DeviceFile>& files, const QUrl& folder);
    // "Use Other Names" answers true, "Replace All" false.
    Q_INVOKABLE void resolveTransferConflict(bool useAlternativeNames);
    Q_INVOKABLE void cancelTransferConflict();
    Q_INVOKABLE void cancelTransfer();
    // Continue after the device came back.
    Q_INVOKABLE void resumeTransfer();
    Q_INVOKABLE void closeTransferAccount();
    // The copy of one dragged item that a drop target asked for at `url`; all items of the
    // drag share one transfer, one question and `sessionID`.
    Task<void> download(DeviceFile file, QUrl url, QUuid sessionID, QList<DeviceFile> files);
    static bool looksLikeConnectionLoss(const std::exception_ptr& error);

    // Favourites.
    bool isFavorite(const DeviceFile& file) const;
    Q_INVOKABLE bool isFavoriteAt(int row) const;
    Q_INVOKABLE void toggleFavorite(const QString& path);
    // The sidebar's "Remove from Favorites".
    Q_INVOKABLE void removeFavorite(const QString& path);
    Task<void> refreshFavoriteAvailability();

    // Inspector, row thumbnails and the full-size preview.
    Task<std::optional<QImage>> loadThumbnail(DeviceFile file);
    void updateSelectionSize();
    void updatePhotoDetails();
    void openPhotoPreview(const DeviceFile& file);
    // The inspector's image, opened full size: the one selected photo.
    Q_INVOKABLE void openSelectedPhotoPreview();
    Q_INVOKABLE void closePhotoPreview();
    // The window opened the map of the selected photo's position.
    Q_INVOKABLE void notePhotoMapOpened();

signals:
    void deviceChanged();
    void currentPathChanged();
    void selectedFileIDsChanged();
    void isLoadingChanged();
    void pathEntryErrorChanged();
    void isCheckingPathChanged();
    void pathEntryOpened();
    void searchChanged();
    // The search ended and the folder is shown again as it was.
    void folderRestored();
    void errorMessageChanged();
    void showingNewFolderChanged();
    void newFolderNameChanged();
    void showingRenameChanged();
    void showingDisconnectedAlertChanged();
    void renameNameChanged();
    void isConnectedChanged();
    void locationsChanged();
    void favoriteLocationsChanged();
    void unavailableFavoritePathsChanged();
    void deviceInfoChanged();
    void sortChanged();
    void selectedTotalSizeChanged();
    void isCalculatingSelectedSizeChanged();
    void selectedPhotoDetailsChanged();
    void isLoadingPhotoDetailsChanged();
    void selectedPhotoPlaceChanged();
    void isResolvingPhotoPlaceChanged();
    void thumbnailsEnabledChanged();
    void previewedPhotoChanged();
    void photoPreviewImageChanged();
    void isLoadingPhotoPreviewChanged();
    void transferStateChanged();
    void transferAccountChanged();
    void transferConflictStateChanged();
    // A drag's name question opened while the user is in another application.
    void activationRequested();

private:
    using Self = QPointer<FileBrowserViewModel>;

    // Sets a published value and tells the views when it changed.
    template <typename Value>
    void assign(Value& member, Value value, void (FileBrowserViewModel::*changed)()) {
        if (!(member == value)) {
            member = std::move(value);
            emit(this->*changed)();
        }
    }

    void setErrorMessage(std::optional<QString> message);
    void setLoading(bool loading);
    void setCurrentPath(const QString& path);
    void setSelection(Selection selection);
    void setUnavailableFavoritePaths(QSet<QString> paths);
    // `files` are in `order`.
    void publishFiles(QList<DeviceFile> files, SortOrder order);
    const DeviceFile* fileAt(int row) const;

    Task<void> listCurrentFolder(AndroidDevice device, QString category, quint64 generation);
    Task<void> fallBackToInternalStorage(AndroidDevice device, QString missingPath,
                                         QString category, quint64 generation);
    // `files` in the order chosen when the sort ends (sorting again if it changed meanwhile).
    Task<QList<DeviceFile>> sortedInCurrentOrder(QList<DeviceFile> files);
    Task<void> resortFiles();
    Task<void> attach();
    Task<void> checkTypedPath(QString path, AndroidDevice device);
    void rejectPath(PathEntryProblem problem);

    // Search.
    enum class SearchEnd { restoreFolder, leaveFolder };
    void endSearch(SearchEnd end);
    // After a change to the searched folder: the results are looked for again at once.
    void searchAgain();
    Task<void> searchFolder(QString folder, QString pattern, AndroidDevice device,
                            bool afterTypingPause);
    static Task<void> monitorConnection(Self self, Clock& clock);
    Task<void> checkConnection(AndroidDevice device);
    Task<void> createFolderNamed(QString name, QString parent, AndroidDevice device);
    Task<void> rename(DeviceFile file, QString newName, AndroidDevice device);
    Task<void> measureSelection(QList<DeviceFile> items, AndroidDevice device);
    Task<void> readPhotoDetails(DeviceFile item, AndroidDevice device);
    Task<void> readFullSizePhoto(DeviceFile file, AndroidDevice device);
    static void cancel(std::optional<TaskHandle<void>>& task);

    // Transfers.
    enum class TransferEnd { allCopied, interrupted };
    void setTransferState(std::optional<FileTransferState> state);
    void setTransferConflictState(std::optional<TransferConflictState> state);
    void askAboutConflicts(PendingTransfer pending, QStringList names);
    Task<void> chooseUploadItems();
    Task<void> chooseDownloadFolder();
    void startUpload(QList<UploadItem> items);
    void startDownload(QList<DownloadItem> items, QUrl folder);
    // Runs a transfer's steps and ends the transfer whichever way they leave.
    Task<void> runTransfer(Task<void> steps, QString operation);
    Task<void> runUpload(QList<UploadItem> items, AndroidDevice device);
    Task<void> runDownload(QList<DownloadItem> items, QUrl folder, AndroidDevice device);
    // After a copy failed: true to copy the same item again; false when the transfer ended.
    // One item's copy, reporting to `progress`.
    using ItemCopy = std::function<Task<void>(int index, TransferProgressHandler progress)>;
    // Copies the items one at a time, each again once the phone is back; false when the
    // transfer ended early (its end is recorded).
    Task<bool> copyEachItem(QStringList names, QList<std::optional<qint64>> sizes, ItemCopy copy,
                            QString operation, AndroidDevice device);
    Task<bool> recoverFromItemFailure(std::exception_ptr failure, QString operation,
                                      AndroidDevice device);
    void failTransfer(const QString& operation, const std::exception_ptr& failure);
    void logCancelledWhilePreparing();
    void beginTransferMeasurement();
    void setCurrentItem(const QString& name, int index);
    void updateTransferProgress(int itemIndex, const std::optional<QString>& fileName,
                                const QList<std::optional<qint64>>& sizes, double fraction);
    // The sheet's progress from each item's size and fraction, measured by the transfer meter.
    void showProgress(const std::optional<QString>& fileName,
                      const QList<std::optional<qint64>>& sizes,
                      const QList<double>& itemFractions);
    Task<bool> shouldWaitForRecovery(std::exception_ptr error, AndroidDevice device);
    Task<bool> waitForTransferRecovery();
    void resumeRecoveryWaiters(bool flag);
    void finishTransfer(TransferEnd end);

    // Drag sessions.
    Task<DragConflictResolution> resolveDragConflictIfNeeded(QUuid sessionID,
                                                             QList<DeviceFile> files, QUrl folder);
    Task<void> copyDragItem(QUuid sessionID, DeviceFile file, QUrl target, AndroidDevice device);
    Task<bool> waitForDragTurn(QString path, QUuid sessionID);
    void updateDragProgress(QUuid sessionID, const QString& path, double fraction,
                            const std::optional<QString>& fileName);
    void completeDragItem(QUuid sessionID, const QString& path);
    void failDragItem(QUuid sessionID);
    // A drag that arrives while another copy runs or asks: the user reads why, the drop
    // target gets the error.
    [[noreturn]] void refuseWhileBusy();

    Services services_;
    FileListModel* files_;

    std::optional<AndroidDevice> device_;
    QString currentPath_;
    Selection selection_;
    TypeAhead typeAhead_{services_.clock};
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    bool showingNewFolder_ = false;
    QString newFolderName_;
    bool showingRename_ = false;
    bool showingDisconnectedAlert_ = false;
    QString renameName_;
    bool isConnected_ = true;
    QList<StorageLocation> locations_;
    QList<StorageLocation> favoriteLocations_;
    QSet<QString> unavailableFavoritePaths_;
    std::optional<DeviceInfo> deviceInfo_;
    SortOrder sortOrder_;
    // The order of the rows shown, which differs from sortOrder_ while a new order is sorted.
    SortOrder shownOrder_;
    // The inspector's values for the selection, and the full-size preview's image.
    LoadableValue<qint64> selectionSize_{[this] { emit selectedTotalSizeChanged(); },
                                         [this] { emit isCalculatingSelectedSizeChanged(); }};
    LoadableValue<InspectorPhoto> photoDetails_{[this] { emit selectedPhotoDetailsChanged(); },
                                                [this] { emit isLoadingPhotoDetailsChanged(); }};
    // Resolved by the details' task once the details name a position.
    LoadableValue<QString> photoPlace_{[this] { emit selectedPhotoPlaceChanged(); },
                                       [this] { emit isResolvingPhotoPlaceChanged(); }};
    LoadableValue<PathEntryProblem> pathProblem_{[this] { emit pathEntryErrorChanged(); },
                                                 [this] { emit isCheckingPathChanged(); }};
    SearchSession search_{[this] { emit searchChanged(); }};
    std::optional<DeviceFile> previewedPhoto_;
    LoadableValue<QImage> photoPreview_{[this] { emit photoPreviewImageChanged(); },
                                        [this] { emit isLoadingPhotoPreviewChanged(); }};

    std::optional<TaskHandle<void>> connectionMonitor_;
    std::optional<TaskHandle<void>> listingTask_;
    TransferPanels* transferPanels_ = nullptr;
    std::optional<FileTransferState> transferState_;
    // What the items of the running transfer have done so far.
    TransferOutcome transferOutcome_;
    std::optional<TransferOutcome> transferAccount_;
    std::optional<TransferConflictState> transferConflictState_;
    std::optional<PendingTransfer> pendingTransfer_;
    std::optional<TaskHandle<void>> transferTask_;
    TransferMeter transferMeter_{services_.clock};
    OneShotWaiters<bool> transferRecoveryWaiters_;
    DragSessions dragSessions_;
    std::optional<DeviceInfo> lastLoggedDeviceInfo_;
    std::optional<bool> lastObservedConnectionState_;
    std::optional<DeviceFile> fileBeingRenamed_;
    // A listing whose number is no longer the latest was overtaken and is dropped.
    quint64 listingGeneration_ = 0;
    // Counts every publication of entries, so a sort of an older list is dropped.
    quint64 filesVersion_ = 0;
    int pendingSorts_ = 0;
    // Counts the batches of search results added to the rows shown.
    quint64 insertedBatches_ = 0;
};
