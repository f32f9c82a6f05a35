// The favourites store in a fresh preferences file, and the browser's favourites: toggling,
// the sidebar's removal and which favourites are missing on the phone.
#include "BrowserTest.h"

#include "platform/Preferences.h"

namespace {

// The raw list stored under the favourites key in the standard preferences, or an empty list when
// textArray returns no value.
QStringList stored() {
    return Preferences::standard()
        .textArray(FavoriteLocationsStore::storageKey)
        .value_or(QStringList());
}

// `preferences` is declared before `store`, so the fresh preferences file exists before the store
// is constructed.
class FavoriteStore : public testing::Test {
protected:
    FreshPreferences preferences;
    FavoriteLocationsStore store;
};

class BrowserFavorites : public BrowserTest {};

} // namespace

// A trailing slash is dropped, so "/sdcard/Music/" and "/sdcard/Music" are one entry; "/" stays as
// it is; the order is the order of first addition.
TEST_F(FavoriteStore, storesNormalizedPathsOnceInTheOrderAdded) {
    store.add("/sdcard/Music/");
    store.add("/sdcard/Music");
    store.add("/sdcard/DCIM/Camera");
    store.add("/");
    EXPECT_EQ(stored(), (QStringList{"/sdcard/Music", "/sdcard/DCIM/Camera", "/"}));
    ASSERT_EQ(store.locations().size(), 3);
    EXPECT_EQ(store.locations().first(),
              (StorageLocation{"/sdcard/Music", QStringLiteral("folder.fill")}));

    // Removing with a trailing slash still matches the normalized stored path.
    store.remove("/sdcard/DCIM/Camera/");
    EXPECT_EQ(stored(), (QStringList{"/sdcard/Music", "/"}));
}

// "/sdcard/Music/" normalizes to the earlier "/sdcard/Music", so it is read only once.
TEST_F(FavoriteStore, readsDuplicatesOnceAndWritesThemBackWithoutThem) {
    preferences.store().setTextArray(FavoriteLocationsStore::storageKey,
                                     {"/sdcard/Music", "/sdcard/Music/", "/sdcard/Books"});
    EXPECT_EQ(store.paths(), (QStringList{"/sdcard/Music", "/sdcard/Books"}));

    // The path is not stored, yet the list is written back, now without the duplicate.
    store.remove("/sdcard/Podcasts");
    EXPECT_EQ(stored(), (QStringList{"/sdcard/Music", "/sdcard/Books"}));
}

TEST_F(FavoriteStore, aValueOfAnotherKindReadsAsNoFavorites) {
    // A plain text value where a list is expected.
    preferences.store().setText(FavoriteLocationsStore::storageKey, "/sdcard/Music");
    EXPECT_TRUE(store.paths().isEmpty());
    store.add("/sdcard/Books");
    // Adding replaces the plain text value with a list holding only the new path.
    EXPECT_EQ(stored(), QStringList{"/sdcard/Books"});
}

// A file path added straight to the store is listed, but a file entry is never reported as a
// favourite.
TEST_F(BrowserFavorites, onlyFoldersAreFavoritesAndTogglingCountsAdditions) {
    attach();
    favorites.add("/sdcard/notes.txt");
    EXPECT_FALSE(viewModel.isFavorite(entry("notes.txt")));
    EXPECT_FALSE(viewModel.isFavorite(entry("DCIM")));

    viewModel.toggleFavorite("/sdcard/DCIM/");
    EXPECT_TRUE(viewModel.isFavorite(entry("DCIM")));
    // DCIM is row 0 of the listing.
    EXPECT_TRUE(viewModel.isFavoriteAt(0));
    viewModel.toggleFavorite("/sdcard/DCIM");
    EXPECT_FALSE(viewModel.isFavorite(entry("DCIM")));

    // Removal by toggling adds no statistic, and favourites write no log events.
    EXPECT_EQ(statistics.events.filter("favorite"), QStringList{"favorite_added"});
    EXPECT_TRUE(log.events("favorite").isEmpty());
    ASSERT_EQ(viewModel.favoriteLocations().size(), 1);
    EXPECT_EQ(viewModel.favoriteLocations().first().path, "/sdcard/notes.txt");
}

// Three favourites before attaching; the fake phone has DCIM and lacks Gone, and the check for
// Unreachable fails.
TEST_F(BrowserFavorites, missingFavoritesAreMarkedAtAttachAndUnmarkedWhenRemoved) {
    viewModel.toggleFavorite("/sdcard/DCIM");
    viewModel.toggleFavorite("/sdcard/Gone");
    viewModel.toggleFavorite("/sdcard/Unreachable");
    repository.fail("directoryExists /sdcard/Unreachable", DeviceRepositoryError::noDevice());
    attach();

    // Only a favourite whose check succeeded and found nothing is marked; a failed check marks
    // nothing.
    EXPECT_EQ(viewModel.unavailableFavoritePaths(), QSet<QString>{"/sdcard/Gone"});
    EXPECT_EQ(viewModel.errorMessage(), std::nullopt) << "a failed check shows nothing";

    viewModel.removeFavorite("/sdcard/Gone");
    EXPECT_TRUE(viewModel.unavailableFavoritePaths().isEmpty());
    EXPECT_EQ(viewModel.favoriteLocations().size(), 2);
    // Three: one for each toggle that added a favourite.
    EXPECT_EQ(statistics.events.count("favorite_added"), 3) << "removal records nothing";
}
