/*
 * Turns a press on a browser row into a drag out of the window. itemsDraggedFrom picks the entries
 * the drag carries, dragImage paints a fanned stack of their symbol icons, and dragRow hands both
 * to DirectSaveDrag. Nothing is fetched from the device until the drop target names a destination.
 * The callback then spawns one view model download per item, all tagged with one session ID. The
 * view model is held through a QPointer, so a drop that arrives after it is gone does nothing.
 */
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
// With more than five items only the first five are drawn, so the image stops growing there.
constexpr int fannedIcons = 5;
constexpr int rimWidth = 1;

// The icons are drawn in "currentColor", which renders black.
QImage tinted(QImage icon, const QColor& colour, qreal ratio) {
    // SourceIn keeps each pixel's alpha and replaces its colour with the fill, so the icon's shape
    // comes out in one flat colour; converting first gives the painter a format with alpha to
    // composite against.
    icon = icon.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&icon);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(icon.rect(), colour);
    painter.end();
    // The bitmap is read at device pixels; setting the ratio makes it draw at iconSize logical
    // pixels.
    icon.setDevicePixelRatio(ratio);
    return icon;
}

} // namespace

FileDragSource::FileDragSource(QObject* parent) : QObject(parent) {}

void FileDragSource::setViewModel(FileBrowserViewModel* viewModel) {
    if (viewModel_ != viewModel) {
        viewModel_ = viewModel;
        emit viewModelChanged();
    }
}

QList<DeviceFile> FileDragSource::itemsDraggedFrom(int row) const {
    // Out-of-range rows and a missing view model give an empty list, which dragRow treats as
    // nothing to drag.
    if (!viewModel_ || row < 0 || row >= viewModel_->files().size()) {
        return {};
    }
    const DeviceFile& file = viewModel_->files().at(row);
    // Dragging a selected row carries the whole selection; dragging an unselected one carries only
    // that row and leaves the selection as it is.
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
    // One session ID is shared by every download of this drop and is passed to each along with the
    // full item list.
    const QUuid session = QUuid::createUuid();
    // The callback can run after the view model is destroyed; the QPointer copy lets it check
    // before use.
    QPointer<FileBrowserViewModel> viewModel = viewModel_;
    // The first item's name is the name offered to the drop target.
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
    // Each icon after the first adds fanStep, and the rim adds one pixel on each side: one item
    // gives 48 + 0 + 2 = 50 logical pixels, five or more give 48 + 12 + 2 = 62.
    const int extent = iconSize + fanStep * (count - 1) + 2 * rimWidth;
    // Sized in device pixels with the ratio set, so the painting below works in logical
    // coordinates.
    QPixmap image(QSize(extent, extent) * ratio);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const ThemePalette& palette = AppThemeManager::shared().palette();
    // The last icon first, so that the dragged row's own lies on top; each on a rim of the
    // surface colour, so that stacked icons stay apart.
    for (int index = count - 1; index >= 0; --index) {
        QImageReader reader(iconResourcePath(items.at(index).symbolName()));
        reader.setScaledSize(QSize(iconSize, iconSize) * ratio);
        const QImage icon = reader.read();
        // An icon that fails to load is skipped, leaving a gap in the fan rather than a broken
        // image.
        if (icon.isNull()) {
            continue;
        }
        // Index 0 sits at the bottom left and each later icon steps right and up: with five items,
        // index 0 is at (1, 13) and index 4 is at (13, 1).
        const QPointF origin(rimWidth + fanStep * index, rimWidth + fanStep * (count - 1 - index));
        const QImage rim = tinted(icon, palette.surface, ratio);
        // The surface-coloured copy, drawn one pixel left, right, up and down, forms the outline
        // under the accent icon.
        for (const QPointF offset : {QPointF(-rimWidth, 0), QPointF(rimWidth, 0),
                                     QPointF(0, -rimWidth), QPointF(0, rimWidth)}) {
            painter.drawImage(origin + offset, rim);
        }
        painter.drawImage(origin, tinted(icon, palette.accent, ratio));
    }
    return image;
}
