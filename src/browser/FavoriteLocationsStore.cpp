/*
 * Every operation reads the stored list afresh through paths(), which normalizes and deduplicates
 * it. add and remove write the whole cleaned list back, so stored duplicates or trailing slashes
 * vanish on the next change.
 */
#include "browser/FavoriteLocationsStore.h"

#include "browser/BrowserPaths.h"
#include "platform/Preferences.h"

FavoriteLocationsStore& FavoriteLocationsStore::shared() {
    static FavoriteLocationsStore store;
    return store;
}

QStringList FavoriteLocationsStore::paths() const {
    QStringList unique;
    for (const QString& stored :
         Preferences::standard().textArray(storageKey).value_or(QStringList())) {
        const QString path = favoriteNormalizedPath(stored);
        // Example: stored "/sdcard/DCIM/" and "/sdcard/DCIM" both become "/sdcard/DCIM", kept once
        // at the first one's position.
        if (!unique.contains(path)) {
            unique.append(path);
        }
    }
    return unique;
}

QList<StorageLocation> FavoriteLocationsStore::locations() const {
    QList<StorageLocation> favorites;
    for (const QString& path : paths()) {
        favorites.append({path, QStringLiteral("folder.fill")});
    }
    return favorites;
}

void FavoriteLocationsStore::add(const QString& path) {
    QStringList current = paths();
    const QString normalized = favoriteNormalizedPath(path);
    if (current.contains(normalized)) {
        return;
    }
    current.append(normalized);
    write(current);
}

void FavoriteLocationsStore::remove(const QString& path) {
    QStringList current = paths();
    // Writes even when nothing matched, which still persists the normalized list.
    current.removeAll(favoriteNormalizedPath(path));
    write(current);
}

void FavoriteLocationsStore::write(const QStringList& paths) {
    Preferences::standard().setTextArray(storageKey, paths);
}
