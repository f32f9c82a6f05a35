/*
 * Loads one row's thumbnail from the view model and exposes it as image. Every setter stores its
 * value and calls restartIfChanged. That method compares a text identity built from the path,
 * size, date, thumbnails setting and visibility with the last one it acted on. When they differ,
 * it cancels the running load, clears the image and, if the row qualifies, spawns a new load. The
 * load coroutine rechecks the state when it resumes, so a result for a file the row no longer
 * shows is dropped. Nothing starts before componentComplete.
 */
#include "browser/FileThumbnailLoader.h"

#include "async/Spawn.h"
#include "browser/BrowserPaths.h"
#include "browser/FileBrowserViewModel.h"
#include "device/model/DevicePath.h"

#include <utility>

FileThumbnailLoader::FileThumbnailLoader(QObject* parent) : QObject(parent) {}

FileThumbnailLoader::~FileThumbnailLoader() {
    // A load still running is cancelled so that it does not outlive the loader.
    if (cancelLoad_) {
        cancelLoad_();
    }
}

void FileThumbnailLoader::setViewModel(FileBrowserViewModel* viewModel) {
    if (viewModel == viewModel_) {
        return;
    }
    // The old view model's setting signal is dropped so that its toggles no longer restart this
    // loader.
    disconnect(settingConnection_);
    viewModel_ = viewModel;
    if (viewModel_) {
        settingConnection_ = connect(viewModel_, &FileBrowserViewModel::thumbnailsEnabledChanged,
                                     this, &FileThumbnailLoader::restartIfChanged);
    }
    emit viewModelChanged();
    restartIfChanged();
}

void FileThumbnailLoader::setPath(const QString& path) {
    if (path != file_.path) {
        file_.path = path;
        file_.name = lastPathComponent(path);
        emit fileChanged();
        restartIfChanged();
    }
}

void FileThumbnailLoader::setIsDirectory(bool isDirectory) {
    if (isDirectory != file_.isDirectory) {
        file_.isDirectory = isDirectory;
        emit fileChanged();
        restartIfChanged();
    }
}

QVariant FileThumbnailLoader::sizeValue() const {
    return file_.size ? QVariant(*file_.size) : QVariant();
}

void FileThumbnailLoader::setSizeValue(const QVariant& size) {
    const std::optional<qint64> value =
        size.isValid() && !size.isNull() ? std::optional(size.toLongLong()) : std::nullopt;
    if (value != file_.size) {
        file_.size = value;
        emit fileChanged();
        restartIfChanged();
    }
}

QVariant FileThumbnailLoader::modifiedAtValue() const {
    return file_.modifiedAt ? QVariant(*file_.modifiedAt) : QVariant();
}

void FileThumbnailLoader::setModifiedAtValue(const QVariant& modifiedAt) {
    const QDateTime date = modifiedAt.toDateTime();
    // An invalid or non-date value means an unknown date.
    const std::optional<QDateTime> value = date.isValid() ? std::optional(date) : std::nullopt;
    if (value != file_.modifiedAt) {
        file_.modifiedAt = value;
        emit fileChanged();
        restartIfChanged();
    }
}

void FileThumbnailLoader::setVisible(bool visible) {
    if (visible != isVisible_) {
        isVisible_ = visible;
        emit isVisibleChanged();
        restartIfChanged();
    }
}

bool FileThumbnailLoader::thumbnailsEnabled() const {
    return viewModel_ && viewModel_->thumbnailsEnabled();
}

QString FileThumbnailLoader::identity() const {
    // Seconds with one decimal: 1500 ms after the epoch gives "1.5". A full identity reads
    // "/DCIM/a.jpg|2048|1.5|true|true"; a missing date gives "0.0" and a missing size gives 0.
    const QString modified =
        file_.modifiedAt ? QString::number(file_.modifiedAt->toMSecsSinceEpoch() / 1000.0, 'f', 1)
                         : QStringLiteral("0.0");
    return QStringLiteral("%1|%2|%3|%4|%5")
        .arg(file_.path)
        .arg(file_.size.value_or(0))
        .arg(modified, thumbnailsEnabled() ? QStringLiteral("true") : QStringLiteral("false"),
             isVisible_ ? QStringLiteral("true") : QStringLiteral("false"));
}

void FileThumbnailLoader::componentComplete() {
    isComplete_ = true;
    restartIfChanged();
}

void FileThumbnailLoader::restartIfChanged() {
    // QML sets properties one at a time before componentComplete, and acting on each would start
    // and cancel loads for half-set rows.
    if (!isComplete_) {
        return;
    }
    const QString current = identity();
    if (current == loadedIdentity_) {
        return;
    }
    loadedIdentity_ = current;
    if (cancelLoad_) {
        // exchange empties cancelLoad_ before calling it, so each cancel runs once.
        std::exchange(cancelLoad_, nullptr)();
    }
    if (image_) {
        image_.reset();
        emit imageChanged();
    }
    // Folders, non-photo paths, hidden rows and disabled thumbnails keep the cleared state and
    // start no load.
    if (isVisible_ && thumbnailsEnabled() && !file_.isDirectory && isPhotoPath(file_.path)) {
        const TaskHandle<void> task = spawn(load(file_));
        cancelLoad_ = [task] { task.cancel(); };
    }
}

Task<void> FileThumbnailLoader::load(DeviceFile file) {
    // The loader or the view model may be destroyed while the load is suspended; the QPointers let
    // the resumed code tell.
    QPointer<FileThumbnailLoader> self(this);
    QPointer<FileBrowserViewModel> viewModel(viewModel_);
    std::optional<QImage> image;
    try {
        // restartIfChanged starts a load only when thumbnailsEnabled holds, which requires a view
        // model.
        image = co_await viewModel->loadThumbnail(file);
    } catch (...) {
        // A failed thumbnail leaves the symbol; the service has logged what it needs.
        co_return;
    }
    // file is the copy taken when the load began, so a differing file_.path shows the result
    // belongs to a file the row no longer shows.
    if (!self || !viewModel || isCurrentTaskCancelled() || !isVisible_ || !thumbnailsEnabled() ||
        file_.path != file.path || !image || image->isNull()) {
        co_return;
    }
    image_ = std::move(image);
    emit imageChanged();
}
