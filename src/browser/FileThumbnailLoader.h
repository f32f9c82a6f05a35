// The thumbnail of one row: asks the view model for it while the row is on screen and
// thumbnails are on, and forgets it the moment the row shows another file, leaves the
// screen or thumbnails go off. A row delegate that the list reuses therefore never shows the
// image of the file it showed before.
#pragma once

#include "async/Task.h"
#include "device/model/DeviceFile.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class FileBrowserViewModel;

class FileThumbnailLoader : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(
        FileBrowserViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // The row's entry, as the list model's roles give it.
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY fileChanged)
    Q_PROPERTY(bool isDirectory READ isDirectory WRITE setIsDirectory NOTIFY fileChanged)
    Q_PROPERTY(QVariant size READ sizeValue WRITE setSizeValue NOTIFY fileChanged)
    Q_PROPERTY(QVariant modifiedAt READ modifiedAtValue WRITE setModifiedAtValue NOTIFY fileChanged)
    // Whether at least a sliver of the row is on screen.
    Q_PROPERTY(bool isVisible READ isVisible WRITE setVisible NOTIFY isVisibleChanged)
    // The loaded thumbnail; undefined while there is none.
    Q_PROPERTY(QVariant image READ imageValue NOTIFY imageChanged)

public:
    explicit FileThumbnailLoader(QObject* parent = nullptr);
    ~FileThumbnailLoader() override;

    FileBrowserViewModel* viewModel() const { return viewModel_; }
    void setViewModel(FileBrowserViewModel* viewModel);
    const QString& path() const { return file_.path; }
    void setPath(const QString& path);
    bool isDirectory() const { return file_.isDirectory; }
    void setIsDirectory(bool isDirectory);
    QVariant sizeValue() const;
    void setSizeValue(const QVariant& size);
    QVariant modifiedAtValue() const;
    void setModifiedAtValue(const QVariant& modifiedAt);
    bool isVisible() const { return isVisible_; }
    void setVisible(bool visible);
    const std::optional<QImage>& image() const { return image_; }
    QVariant imageValue() const { return image_ ? QVariant(*image_) : QVariant(); }

    // Nothing loads before QML has set every property, so a new row starts one load at most.
    void classBegin() override {}
    void componentComplete() override;

    // What a load is for: the file's path, size and date, the setting and the visibility.
    // A load runs again only when this changes.
    QString identity() const;

signals:
    void viewModelChanged();
    void fileChanged();
    void isVisibleChanged();
    void imageChanged();

private:
    bool thumbnailsEnabled() const;
    // Cancels the running load, clears the image and starts the load the state asks for.
    void restartIfChanged();
    Task<void> load(DeviceFile file);

    bool isComplete_ = false;
    QPointer<FileBrowserViewModel> viewModel_;
    QMetaObject::Connection settingConnection_;
    DeviceFile file_;
    bool isVisible_ = false;
    std::optional<QImage> image_;
    QString loadedIdentity_;
    // Cancels the running load.
    std::function<void()> cancelLoad_;
};
