/*
 * Derives display details for a device entry. The symbol name comes from the lower-cased extension
 * of the entry's path. The date text is formatted with formatAbbreviatedDateTime. A hash over
 * every compared field lets entries sit in hashed Qt containers.
 */
#include "device/model/DeviceFile.h"

#include "platform/Formatting.h"

#include <QHash>
#include <QLocale>
#include <QSet>

namespace {

// The text after the last dot of the last component; a leading dot only marks a hidden name.
QString pathExtension(const QString& path) {
    // Only the last path section is examined, so dots in parent folders never count. dot > 0 skips
    // a leading dot: "/sdcard/.nomedia" has no extension, and "/a.b/photo.JPG" gives "JPG".
    const QString name = path.section(QLatin1Char('/'), -1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.mid(dot + 1) : QString();
}

} // namespace

QString DeviceFile::symbolName() const {
    if (isDirectory) {
        return QStringLiteral("folder.fill");
    }
    static const QSet<QString> photoExtensions{"jpg", "jpeg", "png",  "webp", "heic", "heif",
                                               "gif", "tif",  "tiff", "bmp",  "dng"};
    static const QSet<QString> filmExtensions{"mp4", "mkv", "mov"};
    static const QSet<QString> musicExtensions{"mp3", "wav", "m4a"};
    static const QSet<QString> archiveExtensions{"zip", "rar", "7z"};
    // Lower-casing makes "IMG.JPG" match like "img.jpg". No extension gives the empty text, which
    // falls through to the generic document symbol.
    const QString extension = pathExtension(path).toLower();
    if (photoExtensions.contains(extension)) {
        return QStringLiteral("photo.fill");
    }
    if (filmExtensions.contains(extension)) {
        return QStringLiteral("film.fill");
    }
    if (musicExtensions.contains(extension)) {
        return QStringLiteral("music.note");
    }
    if (extension == QLatin1String("pdf")) {
        return QStringLiteral("doc.richtext.fill");
    }
    if (archiveExtensions.contains(extension)) {
        return QStringLiteral("archivebox.fill");
    }
    return QStringLiteral("doc.fill");
}

QString DeviceFile::modificationText() const {
    if (!modifiedAt) {
        // The text is an em dash when the device gave no date.
        return QStringLiteral("\u2014");
    }
    return formatAbbreviatedDateTime(*modifiedAt);
}

size_t qHash(const DeviceFile& file, size_t seed) {
    // Every field operator== compares is hashed, so equal entries hash alike. has_value keeps an
    // absent size apart from a size of -1.
    return qHashMulti(seed, file.name, file.path, file.isDirectory, file.size.value_or(-1),
                      file.size.has_value(),
                      file.modifiedAt ? file.modifiedAt->toMSecsSinceEpoch() : -1);
}
