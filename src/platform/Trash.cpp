#include "platform/Trash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

#ifndef Q_OS_MACOS
// A trash of the freedesktop.org layout holds items in its "files" folder: the home trash
// $XDG_DATA_HOME/Trash, or $topdir/.Trash/$uid or $topdir/.Trash-$uid on other volumes.
bool isInTrashFolder(const QString& path) {
    const QFileInfo item(path);
    if (!item.isAbsolute() || item.absoluteDir().dirName() != QStringLiteral("files")) {
        return false;
    }
    const QString trash = QFileInfo(item.absolutePath()).absolutePath();
    const QString homeTrash =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("Trash"));
    const QFileInfo trashInfo(trash);
    return QDir::cleanPath(trash) == QDir::cleanPath(homeTrash) ||
           trashInfo.fileName().startsWith(QStringLiteral(".Trash-")) ||
           QFileInfo(trashInfo.absolutePath()).fileName() == QStringLiteral(".Trash");
}

// Puts an item that went somewhere other than a Trash back, with the leftovers of the move.
void undoMove(const QString& movedPath, const QString& originalPath) {
    if (!QFile::rename(movedPath, originalPath)) {
        return;
    }
    const QFileInfo moved(movedPath);
    QDir filesFolder = moved.absoluteDir();
    QDir infoFolder(QFileInfo(filesFolder.absolutePath()).absolutePath() + QStringLiteral("/info"));
    QFile::remove(infoFolder.filePath(moved.fileName() + QStringLiteral(".trashinfo")));
    filesFolder.rmdir(filesFolder.absolutePath());
    infoFolder.rmdir(infoFolder.absolutePath());
}
#endif

} // namespace

std::optional<TrashFailure> moveItemToTrash(const QString& path) {
    QFile item(path);
    if (!item.moveToTrash()) {
        // Qt keeps the system's reason only as text; a folder the user may not change is the
        // reason worth telling apart.
        const QFileInfo parent(QFileInfo(path).absolutePath());
        return parent.isWritable() ? TrashFailure::moveRefused : TrashFailure::permissionDenied;
    }
#ifndef Q_OS_MACOS
    // Qt 6.4 reports success when it cannot set up the home Trash, after moving the item
    // into a "files" folder of the working directory instead.
    if (!isInTrashFolder(item.fileName())) {
        undoMove(item.fileName(), path);
        return TrashFailure::trashUnavailable;
    }
#endif
    return std::nullopt;
}
