// Searching the folder shown and below: the pause while typing, cancelling, results as rows
// that every action works on, ending the search, and rows added in order as results arrive.
#include "BrowserTest.h"

#include "browser/FileListModel.h"

#include <QAbstractItemModelTester>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// The constructor adds to what the base fixture's repository already holds. The first test shows
// /sdcard listing DCIM, Download and notes.txt. The additions put one result two levels deep and a
// hidden folder holding a file, so that search depth and hidden entries both get covered.
class BrowserSearch : public BrowserTest {
protected:
    BrowserSearch() {
        repository.addFolder("/sdcard/DCIM", "Camera");
        repository.addFile("/sdcard/DCIM/Camera", "IMG_3.jpg", 300);
        repository.addFile("/sdcard/Download", "image-list.txt", 5);
        repository.addFolder("/sdcard/Download", ".thumbnails");
        repository.addFile("/sdcard/Download/.thumbnails", "cache_1.jpg", 1);
    }

    // Types `text` and lets the pause before the search pass.
    void search(const QString& text) {
        // The text is set first and then the clock moves exactly one typing pause, which is the
        // point where the tests expect the search to have run.
        viewModel.setSearchText(text);
        advance(SearchSession::typingPause);
    }
    // The result folder is read for every row. It is relative to the folder searched, so "" means
    // directly inside it: DCIM, found from /sdcard, reads "".
    QStringList resultFolders() const {
        QStringList folders;
        for (int row = 0; row < viewModel.fileList()->rowCount(); ++row) {
            folders.append(
                viewModel.fileList()
                    ->data(viewModel.fileList()->index(row), FileListModel::resultFolderRole)
                    .toString());
        }
        return folders;
    }
    // Ordinary folder rows leave resultFolderRole invalid, so a single row with a valid value
    // means the list is showing search results.
    bool showsResults() const {
        const FileListModel& rows = *viewModel.fileList();
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.data(rows.index(row), FileListModel::resultFolderRole).isValid()) {
                return true;
            }
        }
        return false;
    }
    // Repository calls are logged as "search <folder> <text>", so this keeps the search requests
    // in the order they were made.
    QStringList searchCalls() const {
        return repository.calls.filter(QRegularExpression("^search "));
    }
};

// Entries live under /sdcard/x, so against the "/sdcard" that the model test passes to setFiles
// their result folder reads "x".
DeviceFile entryNamed(const QString& name, bool isDirectory = false, qint64 size = 0,
                      std::optional<QDateTime> modified = std::nullopt) {
    return {name, QStringLiteral("/sdcard/x/") + name, isDirectory, size, modified};
}

} // namespace

// The second keystroke at half a pause restarts the wait. After one full pause has elapsed in
// total no search has run, yet isSearching is already true. Only one more half pause, a full pause
// after the last keystroke, starts a single search with the latest text.
TEST_F(BrowserSearch, startsOnceTypingPausesAndShowsResultsWithTheirFolders) {
    attach();
    viewModel.setSearchText("i");
    advance(SearchSession::typingPause / 2);
    viewModel.setSearchText("im");
    advance(SearchSession::typingPause / 2);
    EXPECT_TRUE(searchCalls().isEmpty()) << "still typing";
    EXPECT_EQ(names(), (QStringList{"DCIM", "Download", "notes.txt"}))
        << "the folder stays meanwhile";
    EXPECT_TRUE(viewModel.isSearching());

    advance(SearchSession::typingPause / 2);
    EXPECT_EQ(searchCalls(), QStringList{"search /sdcard im"});
    EXPECT_TRUE(viewModel.isSearchActive());
    EXPECT_FALSE(viewModel.isSearching());
    EXPECT_TRUE(viewModel.isSearchFinished());
    EXPECT_FALSE(viewModel.searchMoreExist());
    EXPECT_EQ(names(),
              (QStringList{"DCIM", "image-list.txt", "IMG_1.HEIC", "IMG_2.jpg", "IMG_3.jpg"}))
        << "only names that contain the text";
    EXPECT_EQ(resultFolders(), (QStringList{"", "Download", "DCIM", "DCIM", "DCIM/Camera"}));
    EXPECT_EQ(viewModel.currentPath(), "/sdcard");
    // The finished event carries the duration, the location category, more_exist and the count,
    // and the test compares it whole to show the searched text is left out.
    EXPECT_EQ(log.events("browser.search"),
              QStringList{"browser.search_finished duration_ms=0 location=internal_storage "
                          "more_exist=false result_count=5"})
        << "the log never receives the text searched";

    // The hidden folder and the file inside it are both found, so the search does not skip entries
    // whose names start with a dot.
    search("thumb");
    EXPECT_EQ(names(), QStringList{".thumbnails"}) << "hidden items as the listing shows them";
    EXPECT_EQ(resultFolders(), QStringList{"Download"});
    search("cache");
    EXPECT_EQ(names(), QStringList{"cache_1.jpg"}) << "and what hidden folders hold";
    EXPECT_EQ(resultFolders(), QStringList{"Download/.thumbnails"});
}

// The gate holds the "img" search open. A new text starts a second search. When the old one is
// then released its results are dropped, only IMG_3.jpg shows, and only one search is logged as
// finished.
TEST_F(BrowserSearch, aChangedTextStopsTheSearchUnderWayAndOnlyTheNewOneShows) {
    attach();
    repository.gates.close("search /sdcard img");
    search("img");
    EXPECT_TRUE(viewModel.isSearching());
    EXPECT_TRUE(names().isEmpty());

    search("img_3");
    repository.gates.open("search /sdcard img");
    settle();
    EXPECT_EQ(searchCalls(), (QStringList{"search /sdcard img", "search /sdcard img_3"}));
    EXPECT_EQ(names(), QStringList{"IMG_3.jpg"});
    EXPECT_EQ(log.events("browser.search").size(), 1);
}

// The selection before the search is notes.txt. During the search a different item is selected and
// the sort is flipped to descending by name. After the search ends, the folder comes back with its
// own selection but in the newly chosen order, and it is not listed again.
TEST_F(BrowserSearch, endingTheSearchBringsBackTheFolderAsItWas) {
    attach();
    viewModel.select(entry("notes.txt"), Qt::NoModifier);
    QSignalSpy restored(&viewModel, &FileBrowserViewModel::folderRestored);
    search("IMG");
    viewModel.select(entry("IMG_3.jpg"), Qt::NoModifier);
    // Name again: descending.
    viewModel.setSort(SortField::name);
    settle();
    EXPECT_EQ(names(), (QStringList{"IMG_3.jpg", "IMG_2.jpg", "IMG_1.HEIC"}));
    repository.calls.clear();

    // The unary `+` turns each captureless lambda into a plain function pointer, so both share one
    // type in the initializer list.
    for (const auto end : {+[](FileBrowserViewModel& model) { model.cancelSearch(); },
                           +[](FileBrowserViewModel& model) { model.setSearchText("  "); }}) {
        end(viewModel);
        settle();
        EXPECT_FALSE(viewModel.isSearchActive());
        EXPECT_EQ(viewModel.searchText(), "");
        EXPECT_EQ(names(), (QStringList{"Download", "DCIM", "notes.txt"}))
            << "in the order chosen during the search";
        EXPECT_EQ(selectedNames(), QStringList{"notes.txt"});
        EXPECT_FALSE(repository.calls.contains("listFiles /sdcard")) << "nothing changed there";
        // Searching again at the end of each pass gives the next way of ending something to end;
        // that is why folderRestored fires twice.
        search("IMG");
    }
    EXPECT_EQ(restored.size(), 2);
}

TEST_F(BrowserSearch, renameAndDeleteActOnTheResultsOwnPathsAndTheResultsFollow) {
    attach();
    search("IMG");
    viewModel.beginRename(entry("IMG_3.jpg"));
    viewModel.setRenameName("sea.jpg");
    viewModel.commitRename();
    settle();
    EXPECT_TRUE(repository.calls.contains("renameItem /sdcard/DCIM/Camera/IMG_3.jpg -> sea.jpg"));
    EXPECT_EQ(names(), (QStringList{"IMG_1.HEIC", "IMG_2.jpg"}));

    viewModel.select(entry("IMG_2.jpg"), Qt::NoModifier);
    viewModel.deleteSelection();
    settle();
    EXPECT_TRUE(repository.calls.contains("deleteItem /sdcard/DCIM/IMG_2.jpg"));
    EXPECT_EQ(names(), QStringList{"IMG_1.HEIC"});
    EXPECT_TRUE(viewModel.isSearchActive());
    EXPECT_EQ(viewModel.currentPath(), "/sdcard");

    repository.calls.clear();
    // After a change made through the results, ending the search asks for a fresh listing instead
    // of restoring the kept copy.
    viewModel.cancelSearch();
    settle();
    EXPECT_TRUE(repository.calls.contains("listFiles /sdcard")) << "the folder is listed afresh";
    EXPECT_EQ(names(), (QStringList{"DCIM", "Download", "notes.txt"}));
}

// Opening a result folder moves into it and clears the search text. After that, each way of
// leaving is tried while a search is held at a gate.
TEST_F(BrowserSearch, openingAFolderOrLeavingTheDeviceEndsTheSearch) {
    attach();
    search("cam");
    viewModel.open(entry("Camera"));
    settle();
    EXPECT_FALSE(viewModel.isSearchActive());
    EXPECT_EQ(viewModel.searchText(), "");
    EXPECT_EQ(viewModel.currentPath(), "/sdcard/DCIM/Camera");
    EXPECT_EQ(names(), QStringList{"IMG_3.jpg"});
    EXPECT_FALSE(showsResults());

    const std::function<void()> leaves[] = {
        [this] { viewModel.navigateUp(); },
        [this] { viewModel.openLocation("/sdcard/Download"); },
        [this] { viewModel.openDevice(usbPhone); },
        [this] { viewModel.disconnect(); },
    };
    const qsizetype searchesFinished = log.events("browser.search").size();
    for (const auto& leave : leaves) {
        // The gate closes before the navigation back into Camera, because earlier leaves moved
        // elsewhere or dropped the device, and each pass needs its search held open.
        repository.gates.close("search /sdcard/DCIM/Camera jpg");
        viewModel.openLocation("/sdcard/DCIM/Camera");
        settle();
        search("jpg");
        ASSERT_TRUE(viewModel.isSearching());
        leave();
        repository.gates.open("search /sdcard/DCIM/Camera jpg");
        settle();
        EXPECT_FALSE(viewModel.isSearchActive());
        EXPECT_FALSE(viewModel.isSearching());
        EXPECT_FALSE(showsResults());
        // The count was taken before the loop, so a search released after a leave must neither
        // show rows nor log a finish.
        EXPECT_EQ(log.events("browser.search").size(), searchesFinished)
            << "a left search never finishes";
    }
}

// Writing `<=` adds resultLimit + 1 matches, one more than the limit. Exactly resultLimit rows
// show, with moreExist set. The first names follow numeric order (scan-2 before scan-10).
TEST_F(BrowserSearch, stopsAtTheLimitAndSaysMoreExist) {
    for (int index = 0; index <= SearchSession::resultLimit; ++index) {
        repository.addFile("/sdcard/Download", QString("scan-%1.pdf").arg(index), index);
    }
    attach();
    search("scan");
    EXPECT_EQ(viewModel.files().size(), SearchSession::resultLimit);
    EXPECT_TRUE(viewModel.isSearchFinished());
    EXPECT_TRUE(viewModel.searchMoreExist());
    EXPECT_EQ(names().mid(0, 3), (QStringList{"scan-0.pdf", "scan-1.pdf", "scan-2.pdf"}));
}

// The error message is the failure's own description. The search stays open but is marked neither
// searching nor finished, and the failure event omits the text searched.
TEST_F(BrowserSearch, aFailedSearchSaysWhyAndKeepsTheSearchOpen) {
    attach();
    const auto lost =
        DeviceRepositoryError::commandFailedWithOutput("error: device 'R58M123' not found");
    repository.fail("search /sdcard img", lost);
    search("img");
    EXPECT_EQ(viewModel.errorMessage(), lost.description());
    EXPECT_TRUE(viewModel.isSearchActive());
    EXPECT_FALSE(viewModel.isSearching());
    EXPECT_FALSE(viewModel.isSearchFinished()) << "so the list does not claim nothing was found";
    EXPECT_EQ(log.events("browser.search_failed").size(), 1);
    EXPECT_FALSE(log.events("browser.search_failed").first().contains("img"));
}

// After each batch the model's rows must equal a full sort of everything inserted so far. Each new
// path's rowOf must match its position, and no reset is allowed, only insertions.
TEST(SearchResultRows, arriveInBatchesAsInsertedRowsInTheOrderShown) {
    const QDateTime day(QDate(2024, 3, 1), QTime(9, 0), Qt::UTC);
    const QList<DeviceFile> shown{entryNamed("b", true), entryNamed("file 10", false, 30, day),
                                  entryNamed("file 2", false, 10)};
    const QList<QList<DeviceFile>> batches{
        {entryNamed("file 1", false, 20, day.addDays(1)), entryNamed("a", true),
         entryNamed("zeta", false, 5, day.addDays(-1))},
        {entryNamed("file 3", false, 40), entryNamed("c", true), entryNamed("Alpha", false, 0),
         entryNamed("file 4", false, 45)},
    };
    for (const SortOrder order :
         {SortOrder{SortField::name, true}, SortOrder{SortField::name, false},
          SortOrder{SortField::size, true}, SortOrder{SortField::modified, false}}) {
        FileListModel model;
        // In Fatal mode the tester aborts on any broken model contract, for example an insertion
        // signal whose range disagrees with rowCount.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setFiles(sortedFiles(shown, order), "/sdcard");
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        // What a view reads after each run of rows: every row whole and in order.
        QStringList readAfterRuns;
        // At each rowsInserted the rows are rebuilt from the roles alone and sorted again, so
        // every intermediate state a view could read has to be complete and already in order.
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&] {
            QList<DeviceFile> rows;
            for (int row = 0; row < model.rowCount(); ++row) {
                const QModelIndex cell = model.index(row);
                rows.append(
                    {cell.data(FileListModel::nameRole).toString(),
                     cell.data(FileListModel::pathRole).toString(),
                     cell.data(FileListModel::isDirectoryRole).toBool(),
                     cell.data(FileListModel::sizeRole).value<qint64>(),
                     cell.data(FileListModel::modifiedAtRole).isValid()
                         ? std::optional(cell.data(FileListModel::modifiedAtRole).toDateTime())
                         : std::nullopt});
            }
            QStringList names;
            for (const DeviceFile& file : rows) {
                names.append(file.name);
            }
            QStringList ordered;
            for (const DeviceFile& file : sortedFiles(rows, order)) {
                ordered.append(file.name);
            }
            EXPECT_FALSE(names.contains(QString())) << names.join(", ").toStdString();
            EXPECT_EQ(names, ordered);
            readAfterRuns.append(names.join(", "));
        });
        QList<DeviceFile> all = shown;
        for (const QList<DeviceFile>& batch : batches) {
            model.insertInOrder(batch, FileOrder(order));
            all += batch;
            QStringList expected;
            for (const DeviceFile& file : sortedFiles(all, order)) {
                expected.append(file.name);
            }
            QStringList rows;
            for (const DeviceFile& file : model.files()) {
                rows.append(file.name);
            }
            EXPECT_EQ(rows, expected)
                << sortFieldName(order.field).toStdString() << order.ascending;
            for (const DeviceFile& file : batch) {
                EXPECT_EQ(model.rowOf(file.path), rows.indexOf(file.name));
            }
        }
        EXPECT_EQ(resets.size(), 0);
        int insertedRows = 0;
        for (const QList<QVariant>& signal : inserted) {
            // The signal's arguments are (parent, first, last), so one run adds last - first + 1
            // rows.
            insertedRows += signal.at(2).toInt() - signal.at(1).toInt() + 1;
        }
        // The batches hold 3 and 4 entries, 7 in total. More than two reads means the batches
        // arrived in more than one run each time.
        EXPECT_EQ(insertedRows, 7);
        EXPECT_GT(readAfterRuns.size(), 2) << "several runs, read between them";
        EXPECT_EQ(model.data(model.index(0), FileListModel::resultFolderRole).toString(), "x");
    }
}
