/*
 * Names the sidebar's locations: a few well-known shared-storage paths get localized titles, any
 * other path its last component. The hash uses both fields, as the defaulted equality does.
 */
#include "device/model/StorageLocation.h"

#include "device/model/DevicePath.h"
#include "interface/AppLanguageManager.h"

#include <QHash>

QString StorageLocation::title() const {
    if (path == QLatin1String("/sdcard")) {
        return localizedText(QStringLiteral("Внутренняя память"),
                             QStringLiteral("Internal storage"));
    }
    // Matches are exact, so "/sdcard/Download/" with a trailing slash gets no localized title and
    // is named by its last component.
    if (path == QLatin1String("/sdcard/Download") || path == QLatin1String("/sdcard/Downloads")) {
        return localizedText(QStringLiteral("Загрузки"), QStringLiteral("Downloads"));
    }
    if (path == QLatin1String("/sdcard/DCIM")) {
        return localizedText(QStringLiteral("Фотографии"), QStringLiteral("Photos"));
    }
    if (path == QLatin1String("/sdcard/Documents")) {
        return localizedText(QStringLiteral("Документы"), QStringLiteral("Documents"));
    }
    // Other paths are named by their last component, trailing slash ignored: "/sdcard/" is
    // "sdcard".
    return lastPathComponent(path);
}

// Path and icon are the fields the defaulted == compares, so equal locations always hash alike.
size_t qHash(const StorageLocation& location, size_t seed) {
    return qHashMulti(seed, location.path, location.icon);
}
