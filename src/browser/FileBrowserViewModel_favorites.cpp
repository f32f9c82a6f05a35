// Favourite folders: pinning, unpinning and which of them are missing on the device.
#include "browser/FileBrowserViewModel.h"

#include "browser/BrowserPaths.h"
#include "device/repository/DeviceRepository.h"
#include "statistics/UsageStatistics.h"

// Only directories count. The stored favourite paths are compared with the normalised form of the
// path.
bool FileBrowserViewModel::isFavorite(const DeviceFile& file) const {
    return file.isDirectory &&
           services_.favorites.paths().contains(favoriteNormalizedPath(file.path));
}

bool FileBrowserViewModel::isFavoriteAt(int row) const {
    const DeviceFile* file = fileAt(row);
    return file && isFavorite(*file);
}

// Membership is tested on the normalised path, while add and remove receive the raw path. Either
// way, any missing mark on the path is cleared. Only adding is counted in statistics. The sidebar
// list is then reloaded from the favourites service.
void FileBrowserViewModel::toggleFavorite(const QString& path) {
    QSet<QString> unavailable = unavailableFavoritePaths_;
    unavailable.remove(path);
    if (services_.favorites.paths().contains(favoriteNormalizedPath(path))) {
        services_.favorites.remove(path);
        setUnavailableFavoritePaths(std::move(unavailable));
    } else {
        services_.favorites.add(path);
        setUnavailableFavoritePaths(std::move(unavailable));
        services_.statistics.track(AnalyticsEvent::favoriteAdded());
    }
    assign(favoriteLocations_, services_.favorites.locations(),
           &FileBrowserViewModel::favoriteLocationsChanged);
}

// Removes without checking membership, reloads the sidebar list and clears any missing mark on the
// path.
void FileBrowserViewModel::removeFavorite(const QString& path) {
    services_.favorites.remove(path);
    assign(favoriteLocations_, services_.favorites.locations(),
           &FileBrowserViewModel::favoriteLocationsChanged);
    QSet<QString> unavailable = unavailableFavoritePaths_;
    unavailable.remove(path);
    setUnavailableFavoritePaths(std::move(unavailable));
}

// Checks a snapshot of the favourites one at a time and replaces the missing set as a whole.
// Without a device, all marks are cleared. Ending on cancellation or after the view model is gone
// publishes nothing, so the previous marks stay.
Task<void> FileBrowserViewModel::refreshFavoriteAvailability() {
    if (!device_) {
        setUnavailableFavoritePaths({});
        co_return;
    }
    Self self(this);
    const AndroidDevice device = *device_;
    const QList<StorageLocation> favorites = favoriteLocations_;
    QSet<QString> missing;
    for (const StorageLocation& favorite : favorites) {
        try {
            if (!co_await services_.repository.directoryExists(favorite.path, device)) {
                missing.insert(favorite.path);
            }
        } catch (...) {
            // An unreachable favourite is simply not marked.
            if (!self || isCurrentTaskCancelled()) {
                co_return;
            }
        }
        if (!self) {
            co_return;
        }
    }
    setUnavailableFavoritePaths(std::move(missing));
}
