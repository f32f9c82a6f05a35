/*
 * Gives the application's data and cache folders, each a subfolder named by bundleIdentifier.
 */
#include "platform/StandardDirectories.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString underBundleIdentifier(QStandardPaths::StandardLocation location) {
    // Only builds the path; nothing here creates the folder.
    return QDir(QStandardPaths::writableLocation(location))
        .filePath(QString::fromLatin1(bundleIdentifier));
}
} // namespace

QString applicationSupportDirectory() {
    return underBundleIdentifier(QStandardPaths::GenericDataLocation);
}

QString cachesDirectory() {
    return underBundleIdentifier(QStandardPaths::GenericCacheLocation);
}
