#include "browser/FileDragSource.h"

#include "async/Spawn.h"
#include "browser/FileBrowserViewModel.h"
#include "interface/AppThemeManager.h"
#include "platform/DirectSaveDrag.h"
#include "platform/SymbolIcons.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QUuid>

namespace {

constexpr int iconSize = 48;
// Up to five icons fan out, each this far from the one before.
constexpr int fanStep = 3;
constexpr int fannedIcons = 5;

} // namespace

FileDragSource::FileDragSource(QObject* parent) : QObject(parent) {}

void FileDragSource::setViewModel(FileBrowserViewModel* viewModel) {
    if (viewModel_ != viewModel) {
        viewModel_ = viewModel;
        emit viewModelChanged();
    }
}

QList<DeviceFile> FileDragSource::itemsDraggedFrom(int row) const {
    if (!viewModel_ || row < 0 || row >= viewModel_->files().size()) {
        return {};
    }
    const DeviceFile& file = viewModel_->files().at(row);
    if (viewModel_->selectedFileIDs().contains(file.id())) {
        return viewModel_->selectedFiles();
    }
    return {file};
}

void FileDragSource::dragRow(int row) {
    if (!viewModel_) {
        return;
    }
    if (!viewModel_->isConnected()) {
        viewModel_->requireConnectedDevice();
        return;
    }
    const QList<DeviceFile> items = itemsDraggedFrom(row);
    if (items.isEmpty() || !DirectSaveDrag::isAvailable()) {
        return;
    }
    const QUuid session = QUuid::createUuid();
    QPointer<FileBrowserViewModel> viewModel = viewModel_;
    DirectSaveDrag::exec(this, items.constFirst().name, dragImage(items),
                         [viewModel, items, session](const QString& destination) {
                             if (!viewModel) {
                                 return;
                             }
                             // The target names one file; several items go beside it.
                             const QDir folder = QFileInfo(destination).absoluteDir();
                             for (const DeviceFile& item : items) {
                                 const QUrl url = QUrl::fromLocalFile(
                                     items.size() == 1 ? destination : folder.filePath(item.name));
                                 spawn(viewModel->download(item, url, session, items));
                             }
                         });
}

QPixmap FileDragSource::dragImage(const QList<DeviceFile>& items) {
    const qreal ratio = qGuiApp->devicePixelRatio();
    const int count = int(std::min<qsizetype>(items.size(), fannedIcons));
    const int extent = iconSize + fanStep * (count - 1);
    QPixmap image(QSize(extent, extent) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QColor tint = AppThemeManager::shared().palette().accent;
    // The last icon first, so that the dragged row's own lies on top.
    for (int index = count - 1; index >= 0; --index) {
        QImageReader reader(iconResourcePath(items.at(index).symbolName()));
        reader.setScaledSize(QSize(iconSize, iconSize) * ratio);
        QImage icon = reader.read();
        if (icon.isNull()) {
            continue;
        }
        // The icons are drawn in "currentColor", which renders black.
        QPainter tinting(&icon);
        tinting.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tinting.fillRect(icon.rect(), tint);
        tinting.end();
        icon.setDevicePixelRatio(ratio);
        painter.drawImage(QPointF(fanStep * index, fanStep * (count - 1 - index)), icon);
    }
    return image;
}
