#include "browser/BrowserPaths.h"

#include <QSet>

QString favoriteNormalizedPath(const QString& path) {
    if (path.size() >= 2 && path.endsWith(QLatin1Char('/'))) {
        return path.chopped(1);
    }
    return path;
}

QString locationCategory(const QString& path, const QStringList& favoritePaths) {
    if (path == internalStoragePath) {
        return QStringLiteral("internal_storage");
    }
    if (path == QLatin1String("/sdcard/Download") || path == QLatin1String("/sdcard/Downloads")) {
        return QStringLiteral("downloads");
    }
    if (path == QLatin1String("/sdcard/DCIM")) {
        return QStringLiteral("photos");
    }
    if (path == QLatin1String("/sdcard/Documents")) {
        return QStringLiteral("documents");
    }
    if (favoritePaths.contains(favoriteNormalizedPath(path))) {
        return QStringLiteral("favorite");
    }
    return QStringLiteral("custom");
}

StorageLocation internalStorageLocation() {
    return {internalStoragePath, QStringLiteral("internaldrive.fill")};
}

QList<StandardLocation> checkedStandardLocations() {
    return {
        {{QStringLiteral("/sdcard/Download"), QStringLiteral("arrow.down.circle.fill")},
         QStringLiteral("/sdcard/Downloads")},
        {{QStringLiteral("/sdcard/DCIM"), QStringLiteral("photo.on.rectangle.angled")}, {}},
        {{QStringLiteral("/sdcard/Documents"), QStringLiteral("doc.text.fill")}, {}},
    };
}

bool isPhotoPath(const QString& path) {
    static const QSet<QString> photoExtensions{
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
        QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("heif"),
        QStringLiteral("gif"),  QStringLiteral("tif"),  QStringLiteral("tiff"),
        QStringLiteral("bmp"),  QStringLiteral("dng")};
    // The extension of the last component only; a dot in a folder name is no extension.
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0) {
        return false;
    }
    return photoExtensions.contains(name.mid(dot + 1).toLower());
}
