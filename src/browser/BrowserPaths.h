// Rules about device paths and names that the browser applies: favourite form, the category
// a folder is logged under and photo names.
#pragma once

#include "device/model/StorageLocation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

inline const QString internalStoragePath = QStringLiteral("/sdcard");

// One trailing "/" dropped from paths of two characters or more: "/sdcard/DCIM/" is
// "/sdcard/DCIM", "/" stays "/".
QString favoriteNormalizedPath(const QString& path);

// A folder typed into the path bar, as a path of shared storage: relative to `currentFolder`
// unless it starts with "/", with ".", "..", repeated and trailing slashes resolved, and the
// storage's other names (/storage/emulated/0, /storage/self/primary) read as "/sdcard".
// Absent when it leads outside "/sdcard" or is blank.
std::optional<QString> sharedStoragePath(const QString& typed, const QString& currentFolder);

// The word that stands for a folder in the diagnostic log, which never receives paths:
// internal_storage, downloads, photos, documents, favorite or custom.
QString locationCategory(const QString& path, const QStringList& favoritePaths);

// The sidebar's fixed rows after internal storage, each checked on the device.
struct StandardLocation {
    StorageLocation location;
    // Used when the folder itself is missing.
    QString alternativePath;
};
StorageLocation internalStorageLocation();
QList<StandardLocation> checkedStandardLocations();

// Whether the name's extension, in any case, is one of the image types the browser previews.
bool isPhotoPath(const QString& path);
