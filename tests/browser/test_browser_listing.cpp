// Listing, the missing-folder fallback, the sidebar's standard locations, re-sorting,
// navigation and the list model the views draw.
#include "BrowserTest.h"

#include "browser/BrowserPaths.h"
#include "interface/AppLanguageManager.h"

#include <QSignalSpy>

namespace {

class BrowserListing : public BrowserTest {};

// This returns the text in whichever of the two languages localizedText picks, so the comparison
// holds in either.
const QString fallbackMessage() {
    return localizedText(
        QStringLiteral("Папка больше не существует. Открыта внутренняя память устройства."),
        QStringLiteral("The folder no longer exists. Internal storage was opened."));
}

} // namespace

TEST_F(BrowserListing, attachingListsInternalStorageOnceSidebarCardAndFavoritesHaveAnswered) {
    // The favourite is added before the device opens, so its check is part of attaching and its
    // statistic event comes first.
    viewModel.toggleFavorite("/sdcard/Music");
    // Holding the device info leaves the sidebar card unanswered. The listing must wait for it,
    // while the favourite's existence check is already sent.
    repository.gates.close("fetchDeviceInfo R58M123");
    viewModel.openDevice(usbPhone);
    settle();
    EXPECT_FALSE(repository.calls.contains("listFiles /sdcard"));
    EXPECT_TRUE(repository.calls.contains("directoryExists /sdcard/Music"))
        << "asked together with the card";
    repository.gates.open("fetchDeviceInfo R58M123");
    settle();

    EXPECT_EQ(names(), (QStringList{"DCIM", "Download", "notes.txt"}));
    EXPECT_EQ(viewModel.currentPath(), "/sdcard");
    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_EQ(viewModel.deviceInfo(), repository.info);
    // /sdcard/Music was never added to the scripted phone, so it is reported as unavailable.
    EXPECT_EQ(viewModel.unavailableFavoritePaths(), QSet<QString>{"/sdcard/Music"});
    EXPECT_EQ(statistics.events, (QStringList{"favorite_added", "device_connected method=usb"}));
    EXPECT_EQ(log.events("device.attached"),
              QStringList{"device.attached method=usb model=Pixel 7 state=device"});
    EXPECT_EQ(log.events("browser"),
              QStringList{"browser.loaded item_count=3 location=internal_storage"});
}

TEST_F(BrowserListing, sidebarOffersTheStandardFoldersThePhoneHas) {
    struct Case {
        const char* reason;
        QStringList folders;
        QStringList failing;
        QStringList expected;
        bool error;
    };
    // Download is preferred over Downloads, and Downloads is used only when Download is absent. A
    // failed check of Download drops both rows. Any failed check sets the error line while the
    // other rows stay.
    const Case cases[] = {
        {"all four",
         {"Download", "DCIM", "Documents"},
         {},
         {"/sdcard", "/sdcard/Download", "/sdcard/DCIM", "/sdcard/Documents"},
         false},
        {"Downloads stands in for Download",
         {"Downloads", "Documents"},
         {},
         {"/sdcard", "/sdcard/Downloads", "/sdcard/Documents"},
         false},
        {"neither download folder", {"DCIM"}, {}, {"/sdcard", "/sdcard/DCIM"}, false},
        {"Download is preferred to Downloads",
         {"Download", "Downloads"},
         {},
         {"/sdcard", "/sdcard/Download"},
         false},
        {"a failed check skips its row and the alternative",
         {"Downloads", "DCIM"},
         {"directoryExists /sdcard/Download"},
         {"/sdcard", "/sdcard/DCIM"},
         true},
        {"a failed check of one row keeps the others",
         {"Download", "DCIM", "Documents"},
         {"directoryExists /sdcard/DCIM"},
         {"/sdcard", "/sdcard/Download", "/sdcard/Documents"},
         true},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.reason);
        ScriptedDeviceRepository phone;
        phone.attached = {usbPhone};
        // operator[] inserts an empty /sdcard entry, so the root exists before any folders are
        // added.
        phone.folders["/sdcard"];
        for (const QString& name : entry.folders) {
            phone.addFolder("/sdcard", name);
        }
        for (const QString& call : entry.failing) {
            phone.fail(call, DeviceRepositoryError::noDevice());
        }
        // A successful listing clears the error line; keep it from starting.
        phone.gates.close("directoryExists /sdcard");
        // Each case gets a fresh view model over its own phone, sharing the fixture's other
        // services.
        FileBrowserViewModel browser({phone, statistics, photos, photos, photos, favorites, clock});
        browser.openDevice(usbPhone);
        ::settle([&] { return browser.isSorting(); });
        QStringList paths;
        for (const StorageLocation& location : browser.locations()) {
            paths.append(location.path);
        }
        EXPECT_EQ(paths, entry.expected);
        EXPECT_EQ(browser.errorMessage().has_value(), entry.error);
    }
}

TEST_F(BrowserListing, aFolderThatVanishedFallsBackToInternalStorage) {
    repository.addFolder("/sdcard", "Old");
    repository.addFile("/sdcard/Old", "a.txt");
    // The favourite is stored with a trailing slash, but the unavailable path is reported without
    // it.
    favorites.add("/sdcard/Old/");
    attach();
    viewModel.openLocation("/sdcard/Old");
    settle();
    viewModel.select(entry("a.txt"), Qt::NoModifier);
    // The folder disappears from the phone: both its contents and its entry in /sdcard go.
    // removeLast drops that entry because Old was added last.
    repository.folders.remove("/sdcard/Old");
    repository.folders["/sdcard"].removeLast();

    viewModel.loadFiles();
    settle();

    EXPECT_EQ(viewModel.currentPath(), "/sdcard");
    EXPECT_EQ(names(), (QStringList{"DCIM", "Download", "notes.txt"}));
    EXPECT_TRUE(viewModel.selectedFileIDs().isEmpty());
    EXPECT_EQ(viewModel.errorMessage(), fallbackMessage());
    EXPECT_EQ(viewModel.unavailableFavoritePaths(), QSet<QString>{"/sdcard/Old"});
    EXPECT_FALSE(viewModel.isLoading());
    // The first line is the initial listing of four entries including Old. The second is the
    // favourite's single entry, and the third records that the folder went missing.
    EXPECT_EQ(log.events("browser"),
              (QStringList{"browser.loaded item_count=4 location=internal_storage",
                           "browser.loaded item_count=1 location=favorite",
                           "browser.location_missing location=favorite"}));

    // Back on the phone, the favourite is available again once it is opened.
    repository.addFolder("/sdcard", "Old");
    // Opening the folder successfully takes it off the unavailable set.
    viewModel.openLocation("/sdcard/Old");
    settle();
    EXPECT_TRUE(viewModel.unavailableFavoritePaths().isEmpty());
}

TEST_F(BrowserListing, aFailedListingKeepsTheEntriesAndTheSelection) {
    attach();
    viewModel.select(entry("notes.txt"), Qt::NoModifier);
    const auto lost =
        DeviceRepositoryError::commandFailedWithOutput("error: device 'R58M123' not found");
    // Only the listing fails, so the entries and the selection from before must survive.
    repository.fail("listFiles /sdcard", lost);

    viewModel.loadFiles();
    settle();

    EXPECT_EQ(names(), (QStringList{"DCIM", "Download", "notes.txt"}));
    EXPECT_EQ(selectedNames(), QStringList{"notes.txt"});
    EXPECT_EQ(viewModel.errorMessage(), lost.description());
    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_EQ(log.events("browser.failed"),
              QStringList{QString("browser.failed error_code=%1 error_type=DeviceRepositoryError "
                                  "location=internal_storage operation=list")
                              .arg(errorCategory(lost))});
}

TEST_F(BrowserListing, aListingOvertakenByANewerOneIsDropped) {
    attach();
    // The DCIM listing is held so that it is still pending when Download is opened. Releasing it
    // afterwards must change nothing.
    repository.gates.close("listFiles /sdcard/DCIM");
    viewModel.openLocation("/sdcard/DCIM");
    settle();
    ASSERT_TRUE(viewModel.isLoading());
    viewModel.openLocation("/sdcard/Download");
    settle();
    repository.gates.open("listFiles /sdcard/DCIM");
    settle();

    EXPECT_EQ(viewModel.currentPath(), "/sdcard/Download");
    EXPECT_TRUE(names().isEmpty());
    EXPECT_FALSE(viewModel.isLoading());
    EXPECT_EQ(log.events("browser.loaded").last(),
              "browser.loaded item_count=0 location=downloads");
    // Two listings are logged, the initial /sdcard one and Download. The overtaken DCIM answer
    // logs nothing.
    EXPECT_EQ(log.events("browser.loaded").size(), 2);
}

TEST_F(BrowserListing, aReloadKeepsOnlySelectedEntriesThatStillExist) {
    attach();
    viewModel.select(entry("DCIM"), Qt::NoModifier);
    viewModel.select(entry("notes.txt"), Qt::ControlModifier);
    // notes.txt, the last entry, disappears from the phone before the reload.
    repository.folders["/sdcard"].removeLast();

    viewModel.loadFiles();
    settle();

    EXPECT_EQ(selectedNames(), QStringList{"DCIM"});
    // The anchor keeps notes.txt's path even though that entry is gone.
    EXPECT_EQ(viewModel.selectionAnchorID(), "/sdcard/notes.txt");
}

TEST_F(BrowserListing, navigatingUpFollowsThePathRule) {
    attach();
    // /sdcard is the top and stays where it is. /sdcard/ with a slash is not treated as the top
    // and goes up to /. Elsewhere a trailing slash is ignored, so /sdcard/DCIM/ goes up to
    // /sdcard.
    const std::pair<QString, QString> cases[] = {
        {"/sdcard", "/sdcard"},
        {"/sdcard/DCIM/Camera", "/sdcard/DCIM"},
        {"/sdcard/DCIM/", "/sdcard"},
        {"/sdcard/", "/"},
    };
    for (const auto& [from, to] : cases) {
        // The listings wait, so that only the path moves.
        repository.gates.close("directoryExists " + from);
        // The gates stay closed across iterations, so no listing from an earlier case can finish
        // and move the path.
        repository.gates.close("directoryExists " + to);
        viewModel.openLocation(from);
        viewModel.navigateUp();
        EXPECT_EQ(viewModel.currentPath(), to) << from.toStdString();
    }
}

TEST_F(BrowserListing, listingAFolderWithATrailingSlashIsNotAStandardLocation) {
    attach();
    // The trailing-slash path gets a copy of DCIM's two entries, so the listing succeeds and only
    // its location label is checked.
    repository.folders["/sdcard/DCIM/"] = repository.folders["/sdcard/DCIM"];
    viewModel.openLocation("/sdcard/DCIM/");
    settle();
    EXPECT_EQ(log.events("browser.loaded").last(), "browser.loaded item_count=2 location=custom");
}

TEST_F(BrowserListing, openingEntriesByKind) {
    attach();
    viewModel.select(entry("DCIM"), Qt::NoModifier);
    // Opening a file selects it alone but keeps the anchor on DCIM.
    viewModel.open(entry("notes.txt"));
    EXPECT_EQ(selectedNames(), QStringList{"notes.txt"});
    EXPECT_EQ(viewModel.selectionAnchorID(), "/sdcard/DCIM") << "opening a file keeps the anchor";

    // Opening a folder clears the selection at once, before its listing arrives.
    viewModel.open(entry("DCIM"));
    EXPECT_TRUE(viewModel.selectedFileIDs().isEmpty());
    settle();
    EXPECT_EQ(viewModel.currentPath(), "/sdcard/DCIM");
    EXPECT_EQ(names(), (QStringList{"IMG_1.HEIC", "IMG_2.jpg"}));

    viewModel.open(entry("IMG_2.jpg"));
    EXPECT_EQ(viewModel.previewedPhoto(), entry("IMG_2.jpg"));
}

TEST_F(BrowserListing, sortingAgainFlipsOrChangesTheFieldAndKeepsFoldersFirst) {
    repository.addFile("/sdcard", "big.bin", 5000);
    attach();
    // Choosing the current field again flips the direction, and a new field starts ascending. name
    // first flips to descending. size then orders the files 12 before 5000, and size again
    // reverses them. The folders stay first and keep the same order in both size directions.
    const std::pair<const char*, QStringList> steps[] = {
        {"name", {"Download", "DCIM", "notes.txt", "big.bin"}},
        {"size", {"DCIM", "Download", "notes.txt", "big.bin"}},
        {"size", {"DCIM", "Download", "big.bin", "notes.txt"}},
    };
    for (const auto& [field, expected] : steps) {
        viewModel.setSort(QString::fromUtf8(field));
        settle();
        EXPECT_EQ(names(), expected) << field << (viewModel.sortAscending() ? " up" : " down");
    }
    EXPECT_EQ(viewModel.sortField(), SortField::size);
    EXPECT_FALSE(viewModel.sortAscending());
}

TEST_F(BrowserListing, aResortDoesNotOverwriteANewerListing) {
    attach();
    // The listing is held while zz.txt is added, then released just before the re-sort, so both
    // finish in the same settle. The result must include zz.txt, placed in the flipped name order.
    repository.gates.close("listFiles /sdcard");
    viewModel.loadFiles();
    settle();
    repository.addFile("/sdcard", "zz.txt", 1);
    repository.gates.open("listFiles /sdcard");
    viewModel.setSort(SortField::name);
    settle();
    EXPECT_EQ(names(), (QStringList{"Download", "DCIM", "zz.txt", "notes.txt"}));
}

TEST_F(BrowserListing, theListModelOffersOneRolePerFieldAndTellsSelectionChanges) {
    attach();
    FileListModel& model = *viewModel.fileList();
    ASSERT_EQ(model.rowCount(), 3);
    const QModelIndex notes = model.index(2);
    EXPECT_EQ(model.data(notes, FileListModel::nameRole), "notes.txt");
    EXPECT_EQ(model.data(notes, FileListModel::pathRole), "/sdcard/notes.txt");
    EXPECT_EQ(model.data(notes, FileListModel::isDirectoryRole), false);
    // A file's size is a qint64, while a folder's size is an invalid QVariant rather than zero.
    EXPECT_EQ(model.data(notes, FileListModel::sizeRole), QVariant(qint64(12)));
    EXPECT_FALSE(model.data(model.index(0), FileListModel::sizeRole).isValid());
    EXPECT_EQ(model.roleNames().value(FileListModel::modifiedAtRole), "modifiedAt");

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    // Row 2 is selected, then Shift extends to row 0, which adds rows 1 and 0. That gives three
    // changed rows, three dataChanged signals and no reset.
    viewModel.selectAt(2, Qt::NoModifier);
    viewModel.selectAt(0, Qt::ShiftModifier);
    EXPECT_EQ(model.data(model.index(1), FileListModel::isSelectedRole), true);
    EXPECT_EQ(changed.size(), 3) << "one change per row whose selection changed";
    EXPECT_EQ(reset.size(), 0);

    viewModel.loadFiles();
    settle();
    // The reload resets the model once, and DCIM at row 0 stays selected because it still exists.
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(model.data(model.index(0), FileListModel::isSelectedRole), true);
}
