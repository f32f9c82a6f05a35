/*
 * Finds the bundled adb by checking fixed candidate paths inside the application bundle and
 * returning the first one that is usable.
 */
#include "adb/ADBExecutableResolver.h"

#include <QFileInfo>

ADBExecutableResolver::ADBExecutableResolver(AppBundle bundle) : bundle_(std::move(bundle)) {}

std::optional<QString> ADBExecutableResolver::resolveExecutable() const {
    const QString candidates[] = {bundle_.filePath(QStringLiteral("Contents/Helpers/adb"))};
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        // A directory or a file without execute permission is skipped, so an empty result means no
        // usable adb was found.
        if (info.isFile() && info.isExecutable()) {
            return candidate;
        }
    }
    return std::nullopt;
}
