// The browser's pure rules: the order of entries, what a click selects, the category a
// folder is logged under, valid names, favourite paths, typed paths and photo names.
#include "browser/BrowserPaths.h"
#include "browser/FileSorting.h"
#include "browser/Selection.h"

#include <gtest/gtest.h>

namespace {

// Builds a plain file under /sdcard; the optional size and date stay empty unless given, so the
// sort cases can include entries with no size or no date.
DeviceFile file(const QString& name, std::optional<qint64> size = std::nullopt,
                std::optional<QDateTime> modified = std::nullopt) {
    return {name, QStringLiteral("/sdcard/") + name, false, size, modified};
}

// Folders get no size and no date, so a sort by size or by date has to rank them by what comes
// after that field, which the expectations below show to be the name.
DeviceFile folder(const QString& name) {
    return {name, QStringLiteral("/sdcard/") + name, true, std::nullopt, std::nullopt};
}

// Only the day of the month varies and the time is fixed in UTC, so day(2) < day(9) < day(20)
// whatever the machine's time zone.
QDateTime day(int day) {
    return QDateTime(QDate(2024, 3, day), QTime(9, 0), Qt::UTC);
}

// Reduces a sorted list to its names, so a failure prints a readable order and the paths play no
// part in the comparison.
QStringList namesOf(const QList<DeviceFile>& files) {
    QStringList names;
    for (const DeviceFile& entry : files) {
        names.append(entry.name);
    }
    return names;
}

} // namespace

// Each case sorts one list and checks the names in order. Folders lead in every case, ascending or
// descending, and equal keys fall back to the name in ascending order even when the field is
// descending.
TEST(FileSorting, ordersFoldersFirstThenByFieldWithNameTies) {
    const QList<DeviceFile> photos{file("IMG_10.jpg", 5), folder("zeta"), file("img_9.jpg", 7)};
    // Here d.bin has no size. Ascending gives d (none), c (3), a, b (both 10, so by name).
    // Descending gives a, b, c, d: the tie between a and b still goes by name, and the sizeless
    // file comes last.
    const QList<DeviceFile> sized{file("b.bin", 10), folder("Music"), file("a.bin", 10),
                                  file("c.bin", 3),  folder("Alpha"), file("d.bin")};
    // An undated file ranks as the oldest. same-a and same-b share day 9, so in both directions
    // the name breaks the tie and same-a comes first.
    const QList<DeviceFile> dated{file("new", 1, day(20)), file("undated", 1),
                                  file("old", 1, day(2)), file("same-b", 1, day(9)),
                                  file("same-a", 1, day(9))};
    struct Case {
        const char* reason;
        QList<DeviceFile> files;
        SortOrder order;
        QStringList expected;
    };
    // In the photos list the ascending expectation puts img_9.jpg before IMG_10.jpg, so digit runs
    // compare by number (9 < 10) and letter case is ignored.
    const Case cases[] = {
        {"numbers by value, case ignored",
         photos,
         {SortField::name, true},
         {"zeta", "img_9.jpg", "IMG_10.jpg"}},
        {"descending names keep the folder first",
         photos,
         {SortField::name, false},
         {"zeta", "IMG_10.jpg", "img_9.jpg"}},
        {"folders sort among themselves by size (none) then name",
         sized,
         {SortField::size, true},
         {"Alpha", "Music", "d.bin", "c.bin", "a.bin", "b.bin"}},
        {"equal sizes stay in name order when descending",
         sized,
         {SortField::size, false},
         {"Alpha", "Music", "a.bin", "b.bin", "c.bin", "d.bin"}},
        {"a file without a date is the oldest",
         dated,
         {SortField::modified, true},
         {"undated", "old", "same-a", "same-b", "new"}},
        {"descending dates, ties by name ascending",
         dated,
         {SortField::modified, false},
         {"new", "same-a", "same-b", "old", "undated"}},
    };
    // The reason string goes into the failure message, so the case that broke can be told apart
    // inside one test.
    for (const Case& entry : cases) {
        EXPECT_EQ(namesOf(sortedFiles(entry.files, entry.order)), entry.expected) << entry.reason;
    }
}

// Every field's name has to map back to that same field. An unknown name such as "kind" gives
// nullopt instead of a default field.
TEST(FileSorting, fieldsHaveNamesForTheViews) {
    for (const SortField field : {SortField::name, SortField::size, SortField::modified}) {
        EXPECT_EQ(sortFieldNamed(sortFieldName(field)), field);
    }
    EXPECT_EQ(sortFieldNamed(QStringLiteral("kind")), std::nullopt);
}

TEST(SelectionClicks, followShiftCommandAndAnchorRules) {
    // The rows are in this order a, b, c, d, e, and shift ranges follow it, so the folder b falls
    // inside a range just as a file does.
    const QList<DeviceFile> files{file("a"), folder("b"), file("c"), file("d"), file("e")};
    // Selection holds full paths, not names, so the expected sets are built from the same /sdcard
    // prefix that file() and folder() use.
    const auto paths = [](std::initializer_list<const char*> names) {
        QSet<QString> result;
        for (const char* name : names) {
            result.insert(QStringLiteral("/sdcard/") + QString::fromUtf8(name));
        }
        return result;
    };
    const auto at = [](const char* name) { return QStringLiteral("/sdcard/") + name; };
    // `before` and `after` are both {selected paths, anchor path}. The booleans are the shift and
    // command modifiers of the click.
    struct Case {
        const char* reason;
        Selection before;
        DeviceFile clicked;
        bool shift;
        bool command;
        Selection after;
    };
    // Shift replaces the whole selection with the span between the anchor and the click, in either
    // direction, and keeps the anchor. When the anchor is no longer listed, shift alone acts as a
    // plain click and shift+command acts as a command toggle. The last case clicks a "c" whose
    // size is 99 while the row "c" has no size, and it gets only a plain click.
    const Case cases[] = {
        {"a plain click selects only the item",
         {paths({"a", "d"}), at("a")},
         file("c"),
         false,
         false,
         {paths({"c"}), at("c")}},
        {"shift without an anchor acts as a plain click",
         {},
         file("c"),
         true,
         false,
         {paths({"c"}), at("c")}},
        {"shift selects from the anchor down",
         {paths({"b"}), at("b")},
         file("d"),
         true,
         false,
         {paths({"b", "c", "d"}), at("b")}},
        {"shift selects from the anchor up and replaces the rest",
         {paths({"a", "e"}), at("e")},
         file("c"),
         true,
         false,
         {paths({"c", "d", "e"}), at("e")}},
        {"shift wins over command",
         {paths({"a"}), at("a")},
         file("c"),
         true,
         true,
         {paths({"a", "b", "c"}), at("a")}},
        {"command deselects a selected item and anchors it",
         {paths({"b", "c"}), at("b")},
         file("c"),
         false,
         true,
         {paths({"b"}), at("c")}},
        {"command adds an item",
         {paths({"b"}), at("b")},
         file("e"),
         false,
         true,
         {paths({"b", "e"}), at("e")}},
        {"an anchor no longer listed falls back to a plain click",
         {paths({"x"}), at("x")},
         file("c"),
         true,
         false,
         {paths({"c"}), at("c")}},
        {"an anchor no longer listed falls back to command",
         {paths({"a"}), at("x")},
         file("c"),
         true,
         true,
         {paths({"a", "c"}), at("c")}},
        {"a clicked item that differs from its row forms no range",
         {paths({"a"}), at("a")},
         file("c", 99),
         true,
         false,
         {paths({"c"}), at("c")}},
    };
    // Every case starts from its own `before`, so the cases do not depend on each other's results.
    for (const Case& entry : cases) {
        EXPECT_EQ(
            selectionAfterClick(files, entry.before, entry.clicked, entry.shift, entry.command),
            entry.after)
            << entry.reason;
    }
}

// Standard folders match only by exact string: a trailing slash, "documents" in lower case or the
// /storage/emulated/0 spelling all fall to "custom". Favourites are compared in their normal form,
// so "/sdcard/Music/" still counts as a favourite.
TEST(LocationCategory, namesStandardFoldersExactlyAndFavoritesByTheirNormalForm) {
    const QStringList favorites{"/sdcard/Music", "/sdcard/DCIM/Camera"};
    const std::pair<const char*, const char*> cases[] = {
        {"/sdcard", "internal_storage"},
        {"/sdcard/Download", "downloads"},
        {"/sdcard/Downloads", "downloads"},
        {"/sdcard/DCIM", "photos"},
        {"/sdcard/Documents", "documents"},
        {"/sdcard/DCIM/", "custom"},
        {"/sdcard/", "custom"},
        {"/sdcard/Music", "favorite"},
        {"/sdcard/Music/", "favorite"},
        {"/sdcard/DCIM/Camera", "favorite"},
        {"/sdcard/documents", "custom"},
        {"/storage/emulated/0", "custom"},
    };
    for (const auto& [path, category] : cases) {
        EXPECT_EQ(locationCategory(QString::fromUtf8(path), favorites), category) << path;
    }
    // The path being checked is normalised too: "/sdcard/DCIM/" misses "photos" because of its
    // slash, yet it matches the favourite "/sdcard/DCIM".
    EXPECT_EQ(locationCategory("/sdcard/DCIM/", {"/sdcard/DCIM"}), "favorite");
}

// The extension is matched without regard to case (HEIC, Dng), and only the last one counts
// (.jpg.zip is not a photo). A ".jpg" inside a folder name does not count, and a bare name "jpg"
// with no dot is not a photo.
TEST(BrowserNames, photoNames) {
    const std::pair<const char*, bool> photos[] = {
        {"/sdcard/DCIM/IMG_1.HEIC", true},  {"/sdcard/a.jpeg", true},
        {"/sdcard/raw.Dng", true},          {"/sdcard/x.webp", true},
        {"/sdcard/notes.txt", false},       {"/sdcard/archive.jpg.zip", false},
        {"/sdcard/album.jpg/cover", false}, {"/sdcard/jpg", false},
    };
    for (const auto& [path, isPhoto] : photos) {
        EXPECT_EQ(isPhotoPath(QString::fromUtf8(path)), isPhoto) << path;
    }
}

// Exactly one trailing slash is removed, so "/sdcard//" keeps one slash. The root "/" stays as it
// is, so it never becomes empty.
TEST(BrowserNames, favoriteFormDropsOneTrailingSlash) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"},
        {"/sdcard/Music/", "/sdcard/Music"},
        {"/sdcard/Music", "/sdcard/Music"},
        {"/sdcard//", "/sdcard/"},
    };
    for (const auto& [path, normalized] : cases) {
        EXPECT_EQ(favoriteNormalizedPath(QString::fromUtf8(path)), normalized) << path;
    }
}

// Input is trimmed, repeated slashes collapse, and "." and ".." are resolved. A relative path
// resolves against `current`. The result must end up at or below /sdcard: a passage outside that
// lands back inside is accepted, and ".." at the root stays at the root. Both /storage/emulated/0
// and /storage/self/primary map to /sdcard. Other numbered users, /storage/emulated itself and
// "/sdcardx" give nullopt, since the prefix must end at a slash. Unicode and shell characters pass
// through unchanged.
TEST(BrowserNames, typedPathsResolveInsideSharedStorageOnly) {
    struct Case {
        const char* typed;
        const char* current;
        std::optional<QString> expected;
    };
    const Case cases[] = {
        {"/sdcard/DCIM/Camera", "/sdcard", "/sdcard/DCIM/Camera"},
        {"/sdcard/DCIM/Camera/", "/sdcard", "/sdcard/DCIM/Camera"},
        {"//sdcard///DCIM//", "/sdcard", "/sdcard/DCIM"},
        {"  /sdcard/DCIM \n", "/sdcard", "/sdcard/DCIM"},
        {"/sdcard/DCIM/../Download/./", "/sdcard", "/sdcard/Download"},
        {"/sdcard/a/b/../../..", "/sdcard", std::nullopt},
        {"/sdcard/..", "/sdcard", std::nullopt},
        {"/sdcard/../sdcard/Music", "/sdcard", "/sdcard/Music"},
        {"/", "/sdcard", std::nullopt},
        {"/data/local/tmp", "/sdcard", std::nullopt},
        {"/sdcardx", "/sdcard", std::nullopt},
        {"/../../sdcard", "/sdcard", "/sdcard"},
        {"Camera", "/sdcard/DCIM", "/sdcard/DCIM/Camera"},
        {"../Download", "/sdcard/DCIM", "/sdcard/Download"},
        {"..", "/sdcard", std::nullopt},
        {"/storage/emulated/0/DCIM", "/sdcard", "/sdcard/DCIM"},
        {"/storage/self/primary", "/sdcard", "/sdcard"},
        {"/storage/emulated/10/DCIM", "/sdcard", std::nullopt},
        {"/storage/emulated", "/sdcard", std::nullopt},
        {"/sdcard/Ночь у моря/-rf $(x)", "/sdcard", "/sdcard/Ночь у моря/-rf $(x)"},
        {"", "/sdcard", std::nullopt},
        {"   ", "/sdcard", std::nullopt},
    };
    // The typed text and the starting folder go into the failure message, because several cases
    // share the same expected result.
    for (const Case& test : cases) {
        EXPECT_EQ(sharedStoragePath(QString::fromUtf8(test.typed), QString::fromUtf8(test.current)),
                  test.expected)
            << test.typed << " from " << test.current;
    }
}
