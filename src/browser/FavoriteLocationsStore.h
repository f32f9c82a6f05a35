// The user's favourite device folders, kept in the preferences store in the order they were
// added. Paths only: a favourite belongs to no particular device.
#pragma once

#include "device/model/StorageLocation.h"

#include <QList>
#include <QStringList>

class FavoriteLocationsStore {
public:
    static inline const QString storageKey = QStringLiteral("favoriteDevicePaths");

    static FavoriteLocationsStore& shared();

    // Read from the store at every call: normalized, duplicates dropped, in stored order.
    QStringList paths() const;
    QList<StorageLocation> locations() const;
    void add(const QString& path);
    void remove(const QString& path);

private:
    static void write(const QStringList& paths);
};
