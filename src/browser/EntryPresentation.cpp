/*
 * QML-facing helpers that build a throwaway DeviceFile from the given fields and ask it for its
 * symbol or date text. The parent path comes from plain string logic.
 */
#include "browser/EntryPresentation.h"

#include "device/model/DeviceFile.h"

namespace {

DeviceFile entry(const QString& name, bool isDirectory, const QVariant& modifiedAt = {}) {
    DeviceFile file;
    file.name = name;
    file.path = name;
    file.isDirectory = isDirectory;
    // An invalid or non-date variant leaves modifiedAt at its default.
    if (modifiedAt.isValid() && modifiedAt.toDateTime().isValid())
        file.modifiedAt = modifiedAt.toDateTime();
    return file;
}

} // namespace

QString EntryPresentation::symbolName(const QString& name, bool isDirectory) const {
    return entry(name, isDirectory).symbolName();
}

QString EntryPresentation::modificationText(const QVariant& modifiedAt) const {
    return entry(QString(), false, modifiedAt).modificationText();
}

QString EntryPresentation::parentPath(const QString& path) const {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Example: "/sdcard/DCIM" gives "/sdcard"; "/sdcard" and a name without a slash give "/".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}
