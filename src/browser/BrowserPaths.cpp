/*
 * Pure string rules over device paths. sharedStoragePath resolves typed text one component at a
 * time and rewrites storage aliases to "/sdcard". locationCategory tests exact well-known paths
 * before favourites, and isPhotoPath reads only the last component's extension.
 */
#include "browser/BrowserPaths.h"

#include <QSet>

QString favoriteNormalizedPath(const QString& path) {
    // The size test keeps "/" intact, and only one slash is removed: "/a//" becomes "/a/".
    if (path.size() >= 2 && path.endsWith(QLatin1Char('/'))) {
        return path.chopped(1);
    }
    return path;
}

std::optional<QString> sharedStoragePath(const QString& typed, const QString& currentFolder) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        return std::nullopt;
    }
    // Example: "../Music" typed in "/sdcard/DCIM" joins to "/sdcard/DCIM/../Music" and resolves to
    // the components sdcard, Music.
    const QString joined =
        text.startsWith(QLatin1Char('/')) ? text : currentFolder + QLatin1Char('/') + text;
    QStringList components;
    // SkipEmptyParts is what folds leading, repeated and trailing slashes.
    for (const QString& component : joined.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String("..")) {
            // As on the phone, ".." of "/" is "/".
            if (!components.isEmpty()) {
                components.removeLast();
            }
        } else if (component != QLatin1String(".")) {
            components.append(component);
        }
    }
    static const QList<QStringList> aliases{
        {QStringLiteral("storage"), QStringLiteral("emulated"), QStringLiteral("0")},
        {QStringLiteral("storage"), QStringLiteral("self"), QStringLiteral("primary")},
    };
    for (const QStringList& alias : aliases) {
        // mid returns a shorter list for shorter paths, so "/storage/emulated" matches no alias
        // and is refused below.
        if (components.mid(0, alias.size()) == alias) {
            components = QStringList{QStringLiteral("sdcard")} + components.mid(alias.size());
            break;
        }
    }
    // Refuses "/", "/sdcard/.." and anything outside sdcard once aliases are rewritten.
    if (components.isEmpty() || components.first() != QLatin1String("sdcard")) {
        return std::nullopt;
    }
    return QLatin1Char('/') + components.join(QLatin1Char('/'));
}

QString locationCategory(const QString& path, const QStringList& favoritePaths) {
    // Exact matches only: "/sdcard/DCIM/" is not photos, though it can still match a favourite
    // below.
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
    // Only `path` is normalized here; the favourite list is compared as given.
    if (favoritePaths.contains(favoriteNormalizedPath(path))) {
        return QStringLiteral("favorite");
    }
    return QStringLiteral("custom");
}

StorageLocation internalStorageLocation() {
    return {internalStoragePath, QStringLiteral("internaldrive.fill")};
}

QList<StandardLocation> checkedStandardLocations() {
    // Only the Download row has a fallback, "/sdcard/Downloads"; the others carry an empty
    // alternative.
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
    // Rejects names with no dot and names starting with one, so ".jpg" is no photo, while "a.JPG"
    // is one after toLower.
    if (dot <= 0) {
        return false;
    }
    return photoExtensions.contains(name.mid(dot + 1).toLower());
}
