// The computer's side of transfers on real files, and the fixed answers of the mock repository.
#include "LocalTestFiles.h"
#include "async/BlockingWait.h"
#include "device/mock/MockDeviceRepository.h"
#include "device/transfer/LocalFileError.h"
#include "device/transfer/LocalItems.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Tests the computer-side file helpers on real files in a fresh temporary folder, then checks the
// fixed answers of the mock repository. Each LocalItems test gets its own QTemporaryDir and a path
// helper, so no test sees another's files. Every helper's effect is read back from disk with
// writeFile, readFile and entryNames. The mock tests wait for each asynchronous call with
// blockingWait and compare it with literal values, so any change to the mock's data must be made
// here too.
class LocalItems : public ::testing::Test {
protected:
    // A fatal failure in SetUp skips the test body, so no path is ever built on an invalid
    // temporary folder.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }
    QString path(const QString& relative) const { return root.filePath(relative); }

    QTemporaryDir root;
};

} // namespace

TEST_F(LocalItems, replaceMovesTheCopyInAndDropsThePreviousItem) {
    // Each case pairs a label with a setup that places something at the final path before the
    // replace.
    struct Case {
        const char* reason;
        // Receives the final path and may create a file, a folder tree, a dangling link or nothing
        // at all.
        std::function<void(const QString& final)> previous;
    };
    const Case cases[] = {
        {"nothing there", [](const QString&) {}},
        {"a file", [](const QString& final) { writeFile(final, "previous"); }},
        {"a folder", [](const QString& final) { writeFile(final + "/inner/x", "previous"); }},
        {"a dangling link",
         [](const QString& final) { QFile::link("/nonexistent/target", final); }},
    };
    for (const Case& c : cases) {
        // Labels any failure inside the loop with the case's reason.
        SCOPED_TRACE(c.reason);
        // The reason also names the case's subfolder, so each case runs in a separate folder.
        // writeFile has to create that folder, because the "nothing there" case writes nothing
        // before the copy.
        const QString folder = path(c.reason);
        // The apostrophe and pipe in the name check that such characters pass through the replace
        // unchanged.
        const QString final = folder + "/Mum's | photo.jpg";
        c.previous(final);
        // The copy sits beside the final item in the same folder, under a hidden name.
        writeFile(folder + "/.copy", "new");
        // The third path is where the previous item is set aside during the replace.
        replaceLocalItem(folder + "/.copy", final, folder + "/.afm-backup-1");
        EXPECT_EQ(readFile(final), "new");
        // Only the final name may remain, for every kind of previous item including a dangling
        // link. The copy has been moved in and the backup removed.
        EXPECT_EQ(entryNames(folder), QStringList{"Mum's | photo.jpg"});
    }
}

TEST_F(LocalItems, aFailedReplaceBringsThePreviousItemBack) {
    writeFile(path("final.jpg"), "previous");
    // The copy is missing, so moving it in fails.
    EXPECT_THROW(replaceLocalItem(path("missing"), path("final.jpg"), path(".afm-backup-1")),
                 LocalFileError);
    // The previous item is back in place with its old contents, and no backup or other entry is
    // left.
    EXPECT_EQ(readFile(path("final.jpg")), "previous");
    EXPECT_EQ(entryNames(root.path()), QStringList{"final.jpg"});

    // The previous item cannot be moved aside: the backup's folder does not exist.
    writeFile(path("copy"), "new");
    // Here the copy exists, but the backup's parent folder is missing, so setting the previous
    // item aside fails and the replace throws.
    EXPECT_THROW(replaceLocalItem(path("copy"), path("final.jpg"), path("no/such/.afm-backup-2")),
                 LocalFileError);
    EXPECT_EQ(readFile(path("final.jpg")), "previous");
    // The copy stays where it was, untouched by the failed replace.
    EXPECT_EQ(readFile(path("copy")), "new");
}

TEST_F(LocalItems, treesListFoldersFirstWithHiddenItemsAndWithoutLinks) {
    writeFile(path("tree/b.txt"), "bb");
    writeFile(path("tree/.hidden/a.txt"), "a");
    writeFile(path("tree/Track 10.mp3"), "1234567890");
    writeFile(path("tree/track 2.mp3"), "12");
    QDir().mkpath(path("tree/empty"));
    // There are links to a file and to a folder. Neither may appear in the listing or add to any
    // size.
    QFile::link(path("tree/b.txt"), path("tree/link to b"));
    QFile::link(path("tree/empty"), path("tree/link to empty"));

    QStringList listed;
    // The root URL ends in a slash, and the relative paths must not be affected by it.
    for (const LocalDirectoryEntry& entry : listLocalTree(QUrl::fromLocalFile(path("tree/")))) {
        // Folders are recorded with a trailing slash and files with "=" and their size, so one
        // list checks order, kind and size together.
        listed.append(entry.relativePath +
                      (entry.isDirectory ? "/" : "=" + QString::number(entry.size)));
        // Each entry's URL must equal the root joined with its relative path, normalised by
        // cleanPath, which also collapses the doubled slash.
        EXPECT_EQ(entry.url.toLocalFile(), QDir::cleanPath(path("tree/") + entry.relativePath));
    }
    // All folders at every depth come before all files, and hidden items are included. Among the
    // files, "track 2" comes before "Track 10", so the order ignores case and compares numbers by
    // value.
    EXPECT_EQ(listed, (QStringList{".hidden/", "empty/", ".hidden/a.txt=1", "b.txt=2",
                                   "track 2.mp3=2", "Track 10.mp3=10"}));

    // The folder's size is the sum of its files, 1 + 2 + 2 + 10 = 15, so the link to b.txt adds
    // nothing.
    EXPECT_EQ(localItemSize(QUrl::fromLocalFile(path("tree"))), 15);
    EXPECT_EQ(localItemSize(QUrl::fromLocalFile(path("tree/b.txt"))), 2);
    // A missing item gives nullopt, not zero.
    EXPECT_EQ(localItemSize(QUrl::fromLocalFile(path("missing"))), std::nullopt);
    EXPECT_EQ(localFileSize(QUrl::fromLocalFile(path("tree/b.txt"))), 2);
    // localFileSize answers only for a file. A folder gives nullopt, just as a missing path does.
    EXPECT_EQ(localFileSize(QUrl::fromLocalFile(path("tree/empty"))), std::nullopt);
    EXPECT_EQ(localFileSize(QUrl::fromLocalFile(path("missing"))), std::nullopt);
}

TEST_F(LocalItems, removingAndCreatingItems) {
    writeFile(path("folder/deep/file"), "x");
    QFile::link(path("folder"), path("link"));
    // The link to the folder is removed as a link, and the check below confirms the target
    // survives.
    EXPECT_TRUE(removeLocalItem(path("link")));
    // Removing a link never touches what it points at.
    EXPECT_EQ(readFile(path("folder/deep/file")), "x");
    EXPECT_TRUE(removeLocalItem(path("folder")));
    // Removing a path that never existed still reports success.
    EXPECT_TRUE(removeLocalItem(path("never there")));
    EXPECT_TRUE(entryNames(root.path()).isEmpty());

    // Every missing parent folder is created along the way.
    createLocalFolder(path("a/b/c"));
    EXPECT_TRUE(QFileInfo(path("a/b/c")).isDir());
    writeFile(path("file"), "x");
    // A regular file standing in the path makes folder creation throw LocalFileError.
    EXPECT_THROW(createLocalFolder(path("file/sub")), LocalFileError);
}

TEST(MockDeviceRepository, answersAtOnceWithItsFixedPhone) {
    MockDeviceRepository mock;
    // devices() lists only the mock's single mockDevice.
    EXPECT_EQ(blockingWait(mock.devices()), QList<AndroidDevice>{mock.mockDevice});
    // connect joins its two arguments with a colon to form the device id. It accepts any address
    // and returns a connected wifi device.
    EXPECT_EQ(blockingWait(mock.connect("anything at all", "x")),
              (AndroidDevice{"anything at all:x", "Pixel 9 Pro", AndroidDevice::State::connected,
                             ConnectionMethod::wifi}));
    EXPECT_EQ(blockingWait(mock.fetchDeviceInfo(mock.mockDevice)),
              (DeviceInfo{"Pixel 9 Pro", "16", 78, true, 68'719'476'736, 128'000'000'000}));
    // directoryExists answers true even for a path that was never created.
    EXPECT_TRUE(blockingWait(mock.directoryExists("/nowhere", mock.mockDevice)));
    EXPECT_EQ(blockingWait(mock.availableSpace("/sdcard", mock.mockDevice)), 68'719'476'736);
    // Reading a prefix of an empty path gives empty data.
    EXPECT_TRUE(blockingWait(mock.readFilePrefix({}, 100, mock.mockDevice)).isEmpty());

    // This reading is taken before listing, so the mock's dates can be measured back from it.
    const QDateTime before = QDateTime::currentDateTime();
    const QList<DeviceFile> files = blockingWait(mock.listFiles("/sdcard/DCIM", mock.mockDevice));
    QStringList names;
    for (const DeviceFile& file : files) {
        names.append(file.name);
        // Each path is the listed folder, a slash, and the item's name.
        EXPECT_EQ(file.path, "/sdcard/DCIM/" + file.name);
    }
    // The mock returns three folders and then three files, with the same names even when listing
    // inside DCIM.
    EXPECT_EQ(names, (QStringList{"DCIM", "Download", "Documents", "holiday.jpg",
                                  "presentation.pdf", "voice-note.m4a"}));
    // voice-note.m4a is dated about 190,000 seconds back and presentation.pdf 25 hours back. The
    // 2-second tolerance covers time passing between the two clock readings.
    EXPECT_NEAR(files.at(5).modifiedAt->secsTo(before), 190'000, 2);
    EXPECT_NEAR(files.at(4).modifiedAt->secsTo(before), 25 * 3600, 2);

    // The first three items, the folders, total 7,200,000,000 bytes. The last three, the files,
    // total 17,271,510.
    EXPECT_EQ(blockingWait(mock.totalSize(files.mid(0, 3), mock.mockDevice)), 7'200'000'000);
    EXPECT_EQ(blockingWait(mock.totalSize(files.mid(3), mock.mockDevice)), 17'271'510);

    // Each transfer reports once with fraction 1.0 and the item's name. For the upload, that name
    // is the last part of the local path.
    QList<TransferProgress> reports;
    blockingWait(mock.upload(QUrl::fromLocalFile("/home/me/Mum's.jpg"), "/sdcard", "x",
                             mock.mockDevice, std::nullopt,
                             [&](const TransferProgress& p) { reports.append(p); }));
    blockingWait(mock.download(files.at(3), DownloadDestination::directory(QUrl()), "y",
                               mock.mockDevice, std::nullopt,
                               [&](const TransferProgress& p) { reports.append(p); }));
    EXPECT_EQ(reports, (QList<TransferProgress>{{1.0, "Mum's.jpg"}, {1.0, "holiday.jpg"}}));
}

// The mock's endless tree is searched three folders deep, every folder holding the same items.
TEST(MockDeviceRepository, searchesItsTreeUpToTheLimit) {
    MockDeviceRepository mock;
    QList<DeviceFile> found;
    const auto collect = [&](QList<DeviceFile> batch) { found.append(batch); };
    // "JPG" matches holiday.jpg even though the letter case differs.
    const SearchOutcome all =
        blockingWait(mock.search("/sdcard", "JPG", false, 1000, mock.mockDevice, collect));
    // One match at the root, one in each of the three folders and nine a level below: 1 + 3 + 9 =
    // 13. The false flag means the limit of 1000 was not reached.
    EXPECT_EQ(all, (SearchOutcome{1 + 3 + 9, false}));
    ASSERT_EQ(found.size(), 13);
    // Matches arrive shallowest first, with the root's own file ahead of those in its subfolders.
    EXPECT_EQ(found.at(0).path, "/sdcard/holiday.jpg");
    EXPECT_EQ(found.at(1).path, "/sdcard/DCIM/holiday.jpg");

    found.clear();
    // With a limit of 2 the search stops after two matches and reports true. The callback has
    // received exactly those two items.
    EXPECT_EQ(blockingWait(mock.search("/sdcard", "d*", false, 2, mock.mockDevice, collect)),
              (SearchOutcome{2, true}));
    EXPECT_EQ(found.size(), 2);
}
