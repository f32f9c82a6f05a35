// Folder transfers into folders that already exist, with the real adb and the simulated phone:
// what a merge leaves alone (items of the other kind in an item's place, links on the phone)
// and what it reports about them.
#include "PhoneIntegration.h"
#include "async/BlockingWait.h"

#include <QDirIterator>

#include <algorithm>

namespace {

// Each test drives adb through runner, whose recorded calls it counts and clears, and transfers
// through repository against device; the fixture adds only copyRuns.
class PhoneTransferMerges : public PhoneIntegrationTest {
protected:
    // The adb runs that copied files: pushes up; pulls and tar streams down.
    static qsizetype copyRuns(bool isUpload) {
        // Counts over every run recorded so far, so a test that wants the copying runs of one
        // transfer clears runner->calls first, as the edit test's transfer lambda does.
        return isUpload ? runner->count("push") : runner->count("pull") + runner->count("exec-out");
    }
};

// Builds a folder entry for a download from a full phone path: the name is the text after the last
// slash, so deviceFolder() + "/merge upload/album" gives "album"; no size is given. A path ending
// in '/' would give an empty name.
DeviceFile deviceFolderItem(const QString& path) {
    return {path.section('/', -1), path, true, std::nullopt, {}};
}

// Takes the list by value and sorts that copy, so outcomes compare with expected lists whatever
// order the repository reported them in; QString compares by UTF-16 code units, putting
// "deep/er/x.bin" before "notes.txt" before "photos".
QList<NotCopiedItem> sortedByPath(QList<NotCopiedItem> items) {
    std::sort(items.begin(), items.end(),
              [](const NotCopiedItem& a, const NotCopiedItem& b) { return a.path < b.path; });
    return items;
}

// The source of a merge, and a destination where three of its items meet one of the other
// kind: a file where the source has a folder, and folders where it has files.
void writeMergeSource(const QString& root) {
    // Of these five files, photos/a.jpg, notes.txt and deep/er/x.bin meet the clashes from
    // writeClashingDestination; y.bin and plain.bin meet nothing, and are the two files the merge
    // test expects copied.
    writeFile(root + "/photos/a.jpg", "a photo");
    writeFile(root + "/notes.txt", "notes");
    writeFile(root + "/deep/er/x.bin", "x");
    writeFile(root + "/deep/er/y.bin", "y");
    writeFile(root + "/plain.bin", "plain");
}

void writeClashingDestination(const QString& root) {
    // Writing a file inside notes.txt and inside x.bin makes those names folders, while photos
    // becomes a plain file; each clash holds content of its own, so the merged tree can show it
    // untouched.
    writeFile(root + "/photos", "a file where the source has a folder");
    writeFile(root + "/notes.txt/inner.txt", "inside a folder where the source has a file");
    writeFile(root + "/deep/er/x.bin/kept.bin", "inside another such folder");
}

const QList<NotCopiedItem> expectedClashes{
    {"deep/er/x.bin", NotCopiedItem::Reason::folderInTheWay},
    {"notes.txt", NotCopiedItem::Reason::folderInTheWay},
    {"photos", NotCopiedItem::Reason::fileInTheWay},
};

// What the destination holds after the merge: everything it had, and the source's items that
// met nothing of the other kind.
const QMap<QString, QByteArray> expectedMergedTree{
    {"deep/", {}},
    {"deep/er/", {}},
    {"deep/er/x.bin/", {}},
    {"deep/er/x.bin/kept.bin", "inside another such folder"},
    {"deep/er/y.bin", "y"},
    {"notes.txt/", {}},
    {"notes.txt/inner.txt", "inside a folder where the source has a file"},
    {"photos", "a file where the source has a folder"},
    {"plain.bin", "plain"},
};

} // namespace

// Each case writes the source on one side and the clashing destination on the other, under a
// folder named after the case, and then checks both directions with the same expectations.
TEST_F(PhoneTransferMerges, anItemOfTheOtherKindDeepInTheTreeIsLeftAloneAndReported) {
    struct Case {
        const char* transfer;
        bool isUpload;
    };
    const Case cases[] = {{"upload", true}, {"download", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transfer);
        const QString caseName = QString("merge ") + c.transfer;
        // phoneSide is the host folder backing the simulated phone's deviceFolder(), so the test
        // writes and reads phone files directly, while the repository is given phone paths.
        const QString phoneSide = hostPath(deviceFolder()) + "/" + caseName;
        const QString localSide = localFolder() + "/" + caseName;
        writeMergeSource((c.isUpload ? localSide : phoneSide) + "/album");
        writeClashingDestination((c.isUpload ? phoneSide : localSide) + "/album");
        // An upload takes the local folder URL, the phone parent and the name; a download takes a
        // folder entry and a destination directory in which the item named album lands.
        const TransferOutcome outcome =
            c.isUpload ? blockingWait(repository->upload(QUrl::fromLocalFile(localSide + "/album"),
                                                         deviceFolder() + "/" + caseName, "album",
                                                         device, std::nullopt, {}))
                       : blockingWait(repository->download(
                             deviceFolderItem(deviceFolder() + "/" + caseName + "/album"),
                             DownloadDestination::directory(QUrl::fromLocalFile(localSide)),
                             "album", device, std::nullopt, {}));
        EXPECT_EQ(sortedByPath(outcome.notCopied), expectedClashes);
        // Two: y.bin and plain.bin, the only source files that met nothing; files under a clashing
        // folder, such as photos/a.jpg, are not counted.
        EXPECT_EQ(outcome.copied, 2);
        // treeOf marks folders with a trailing '/', so this also shows that no folder appeared or
        // vanished in the merge.
        EXPECT_EQ(treeOf((c.isUpload ? phoneSide : localSide) + "/album"), expectedMergedTree);
        EXPECT_TRUE(transferLeftovers(phoneSide).isEmpty());
        EXPECT_TRUE(transferLeftovers(localSide).isEmpty());
    }
}

TEST_F(PhoneTransferMerges, linksOnThePhoneAreCopiedAsTheirFilesAndLinkedFoldersAreNotFollowed) {
    const QString album = deviceFolder() + "/album";
    const QString host = hostPath(album);
    const QByteArray photo = noiseBytes(90'000);
    writeFile(host + "/real.jpg", photo);
    writeFile(host + "/sub/big/huge.bin", noiseBytes(300'000));
    // The links are made in the host folder backing the phone; a relative target resolves against
    // the link's own folder, so ".." inside sub points back at the album itself, a loop if it were
    // followed.
    ASSERT_TRUE(QFile::link("real.jpg", host + "/link to file.jpg"));
    // An absolute target is a path on the phone.
    ASSERT_TRUE(QFile::link(album + "/real.jpg", host + "/sub/absolute link.jpg"));
    // The target sub/big is a real folder; the tree checked below holds huge.bin only under
    // sub/big, not a second time under the link's name.
    ASSERT_TRUE(QFile::link("sub/big", host + "/link to folder"));
    ASSERT_TRUE(QFile::link("..", host + "/sub/link upwards"));
    // gone.jpg is never written, so this link points at nothing.
    ASSERT_TRUE(QFile::link("gone.jpg", host + "/dangling.jpg"));

    const TransferOutcome folderOutcome = blockingWait(repository->download(
        deviceFolderItem(album), DownloadDestination::directory(QUrl::fromLocalFile(localFolder())),
        "album", device, std::nullopt, {}));
    // Only the three links that do not lead to a file are reported; both file links, relative and
    // absolute, come down as copies of real.jpg.
    EXPECT_EQ(sortedByPath(folderOutcome.notCopied),
              (QList<NotCopiedItem>{
                  {"dangling.jpg", NotCopiedItem::Reason::linkToNoFile},
                  {"link to folder", NotCopiedItem::Reason::linkToFolder},
                  {"sub/link upwards", NotCopiedItem::Reason::linkToFolder},
              }));
    // huge.bin's expected bytes are read back from the host rather than kept from noiseBytes.
    const QMap<QString, QByteArray> expected{
        {"link to file.jpg", photo},
        {"real.jpg", photo},
        {"sub/", {}},
        {"sub/absolute link.jpg", photo},
        {"sub/big/", {}},
        {"sub/big/huge.bin", readFile(host + "/sub/big/huge.bin")},
    };
    EXPECT_EQ(treeOf(localFolder() + "/album"), expected);
    // Nothing is pulled through a link to a folder.
    for (const QStringList& call : runner->calls) {
        if (call.contains("pull")) {
            const QString arguments = call.join(' ');
            EXPECT_FALSE(arguments.contains("link to folder") || arguments.contains("upwards"))
                << arguments.toStdString();
        }
    }

    // Chosen on their own.
    struct Case {
        const char* link;
        QList<NotCopiedItem> notCopied;
        std::optional<QByteArray> copy;
    };
    // Both entries below claim a 12-byte file, not a folder, so how each link is treated comes
    // from the phone, not from the entry.
    const Case cases[] = {
        {"link to file.jpg", {}, photo},
        {"link to folder", {{"link to folder", NotCopiedItem::Reason::linkToFolder}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        // Cleared per case so the pull count below covers only this download.
        runner->calls.clear();
        const DeviceFile link{c.link, album + "/" + c.link, false, qint64(12), {}};
        const TransferOutcome outcome = blockingWait(repository->download(
            link, DownloadDestination::directory(QUrl::fromLocalFile(localFolder() + "/single")),
            c.link, device, std::nullopt, {}));
        EXPECT_EQ(outcome.notCopied, c.notCopied);
        // A file exists at the destination exactly when the case expects a copy; the link to a
        // folder leaves nothing there.
        EXPECT_EQ(QFileInfo::exists(localFolder() + "/single/" + c.link), c.copy.has_value());
        if (c.copy) {
            EXPECT_EQ(readFile(localFolder() + "/single/" + c.link), *c.copy);
        } else {
            EXPECT_EQ(runner->count("pull"), 0);
        }
    }
    EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
}

TEST_F(PhoneTransferMerges, filesAndFoldersKeepTheirDatesBothWays) {
    // 9 May 2023 and the days after, 10:00 UTC.
    const qint64 day = 86'400;
    // The items get times a whole day apart, so a time taken from the wrong item would show.
    const qint64 may9 = 1'683'626'400;
    const QString source = localFolder() + "/trip";
    writeFile(source + "/a.jpg", noiseBytes(70'000));
    writeFile(source + "/sub/b.jpg", noiseBytes(80'000));
    writeFile(localFolder() + "/single.jpg", noiseBytes(90'000));
    setModificationTime(source + "/a.jpg", may9);
    setModificationTime(source + "/sub/b.jpg", may9 + day);
    setModificationTime(localFolder() + "/single.jpg", may9 + 2 * day);
    // A folder and a single file are uploaded separately, so both kinds of transfer are checked
    // for times.
    blockingWait(repository->upload(QUrl::fromLocalFile(source), deviceFolder(), "trip", device,
                                    std::nullopt, {}));
    blockingWait(repository->upload(QUrl::fromLocalFile(localFolder() + "/single.jpg"),
                                    deviceFolder(), "single.jpg", device, std::nullopt, {}));
    const QString uploaded = hostPath(deviceFolder());
    EXPECT_EQ(modificationTime(uploaded + "/trip/a.jpg"), may9);
    EXPECT_EQ(modificationTime(uploaded + "/trip/sub/b.jpg"), may9 + day);
    EXPECT_EQ(modificationTime(uploaded + "/single.jpg"), may9 + 2 * day);

    const QString phoneSide = hostPath(deviceFolder()) + "/from phone";
    writeFile(phoneSide + "/c.jpg", noiseBytes(60'000));
    writeFile(phoneSide + "/inner/d.jpg", noiseBytes(50'000));
    writeFile(phoneSide + "/e.jpg", noiseBytes(40'000));
    setModificationTime(phoneSide + "/c.jpg", may9 + 3 * day);
    setModificationTime(phoneSide + "/inner/d.jpg", may9 + 4 * day);
    setModificationTime(phoneSide + "/e.jpg", may9 + 5 * day);
    // Folder times are set only after the files inside were written, since writing into a folder
    // changes the folder's own time.
    setModificationTime(phoneSide + "/inner", may9 + 6 * day);
    setModificationTime(phoneSide, may9 + 7 * day);
    // As the window has them: from the listing.
    const QList<DeviceFile> listed =
        blockingWait(repository->listFiles(deviceFolder() + "/from phone", device));
    // The downloaded entries come from the repository's own listings, so whatever a listing
    // records about an item goes into its download.
    const QList<DeviceFile> parentListing =
        blockingWait(repository->listFiles(deviceFolder(), device));
    // Dereferences find_if's result without a check; the names asked for are those the test has
    // just written.
    const auto named = [](const QList<DeviceFile>& files, const QString& name) {
        return *std::find_if(files.begin(), files.end(),
                             [&](const DeviceFile& file) { return file.name == name; });
    };
    const auto destination =
        DownloadDestination::directory(QUrl::fromLocalFile(localFolder() + "/down"));
    // The folder and e.jpg both go into down, so e.jpg arrives twice: as down/e.jpg and inside
    // down/from phone.
    blockingWait(repository->download(named(parentListing, "from phone"), destination, "from phone",
                                      device, std::nullopt, {}));
    blockingWait(repository->download(named(listed, "e.jpg"), destination, "e.jpg", device,
                                      std::nullopt, {}));
    const QString down = localFolder() + "/down";
    EXPECT_EQ(modificationTime(down + "/from phone/c.jpg"), may9 + 3 * day);
    EXPECT_EQ(modificationTime(down + "/from phone/inner/d.jpg"), may9 + 4 * day);
    EXPECT_EQ(modificationTime(down + "/e.jpg"), may9 + 5 * day);
    EXPECT_EQ(modificationTime(down + "/from phone/inner"), may9 + 6 * day);
    EXPECT_EQ(modificationTime(down + "/from phone"), may9 + 7 * day);
}

TEST_F(PhoneTransferMerges, aRepeatedCopyReplacesAFileEditedWithoutChangingItsLength) {
    const qint64 may9 = 1'683'626'400;
    struct Case {
        const char* transfer;
        bool isUpload;
    };
    const Case cases[] = {{"upload", true}, {"download", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transfer);
        const QString caseName = QString("edit ") + c.transfer;
        const QString phoneSide = hostPath(deviceFolder()) + "/" + caseName;
        const QString localSide = localFolder() + "/" + caseName;
        const QString source = (c.isUpload ? localSide : phoneSide) + "/docs";
        const QString destination = (c.isUpload ? phoneSide : localSide) + "/docs";
        // The edited content has the same length, "Total: 1250" and "Total: 1260", so a comparison
        // by size alone would skip it.
        writeFile(source + "/total.txt", "Total: 1250");
        writeFile(source + "/sub/same.txt", "unchanged");
        setModificationTime(source + "/total.txt", may9);
        setModificationTime(source + "/sub/same.txt", may9);
        // Clears the recorded calls first so copyRuns counts only this transfer, and returns its
        // TransferOutcome for either direction.
        const auto transfer = [&] {
            runner->calls.clear();
            return c.isUpload ? blockingWait(repository->upload(QUrl::fromLocalFile(source),
                                                                deviceFolder() + "/" + caseName,
                                                                "docs", device, std::nullopt, {}))
                              : blockingWait(repository->download(
                                    deviceFolderItem(deviceFolder() + "/" + caseName + "/docs"),
                                    DownloadDestination::directory(QUrl::fromLocalFile(localSide)),
                                    "docs", device, std::nullopt, {}));
        };
        transfer();
        ASSERT_EQ(readFile(destination + "/total.txt"), "Total: 1250");

        // A corrected digit: the same length, a newer time. A FAT card keeps the other file's
        // time a second off.
        writeFile(source + "/total.txt", "Total: 1260");
        // The unchanged file's destination is moved one second off; the test expects it still to
        // count as already there.
        setModificationTime(destination + "/sub/same.txt", may9 + 1);
        const TransferOutcome outcome = transfer();
        EXPECT_EQ(readFile(destination + "/total.txt"), "Total: 1260");
        // Only total.txt is copied, by one copying run, while same.txt is counted as already
        // there.
        EXPECT_EQ(outcome.copied, 1);
        EXPECT_EQ(outcome.alreadyThere, 1);
        EXPECT_EQ(copyRuns(c.isUpload), 1);

        // Unchanged since: nothing is copied.
        EXPECT_EQ(transfer().alreadyThere, 2);
        EXPECT_EQ(copyRuns(c.isUpload), 0);
        EXPECT_TRUE(transferLeftovers(phoneSide).isEmpty());
        EXPECT_TRUE(transferLeftovers(localSide).isEmpty());
    }
}

TEST_F(PhoneTransferMerges, aVerifiedCopyThatDiffersIsMadeAgainAndLeftOutWhenItDiffersTwice) {
    struct Case {
        const char* title;
        bool isUpload;
        bool isFolder;
        bool differsTwice;
    };
    const Case cases[] = {
        {"folder upload differing once", true, true, false},
        {"folder upload differing twice", true, true, true},
        {"folder download differing once", false, true, false},
        {"folder download differing twice", false, true, true},
        {"file upload differing once", true, false, false},
        {"file upload differing twice", true, false, true},
        {"file download differing once", false, false, false},
        {"file download differing twice", false, false, true},
    };
    // Turned on for all eight cases and back off after the loop.
    repository->setVerifiesCopies(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QString caseName = c.title;
        const QString phoneSide = hostPath(deviceFolder()) + "/" + caseName;
        const QString localSide = localFolder() + "/" + caseName;
        const QString item = c.isFolder ? "proof" : "a.bin";
        const QString source = (c.isUpload ? localSide : phoneSide) + "/" + item;
        const QString destination = (c.isUpload ? phoneSide : localSide) + "/" + item;
        const QString a = c.isFolder ? "/a.bin" : "";
        writeFile(source + a, noiseBytes(50'000));
        writeFile(destination + a, "previous a");
        if (c.isFolder) {
            writeFile(source + "/sub/b.bin", noiseBytes(40'000));
        }
        // Between the copy and its check, the phone's side of a.bin changes: the hidden copy
        // of an upload, the source of a download.
        int changes = c.differsTwice ? 2 : 1;
        // runner calls this hook with each adb run's arguments; it changes files only before
        // digest runs and only while changes remain, so once it reaches zero the copy made again
        // stays intact.
        runner->beforeRun = [&](const QStringList& arguments) {
            const QString command = arguments.join(' ');
            // The digests of the copies, not the question which tool the phone has.
            if (changes == 0 || !command.contains("sha256sum") || command.contains("command -v")) {
                return;
            }
            // Hidden is needed because names starting with a dot, such as the ".afm-" ones matched
            // below, are hidden files.
            QDirIterator files(phoneSide, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (files.hasNext()) {
                const QString path = files.next();
                const bool isCopy = path.contains("/.afm-");
                // On upload, isCopy == isUpload picks only the hidden copy; on download, only the
                // source a.bin, so each change hits the phone-side file whose digest is compared.
                const bool isA = path.endsWith("/a.bin") || files.fileName().startsWith(".afm-");
                if (isA && isCopy == c.isUpload) {
                    QByteArray bytes = readFile(path);
                    // Adding one to the first byte keeps the length, so only the digest can notice
                    // the change.
                    bytes[0] = char(bytes[0] + 1);
                    writeFile(path, bytes);
                    --changes;
                }
            }
        };
        runner->calls.clear();
        const QString deviceCase = deviceFolder() + "/" + caseName;
        const TransferOutcome outcome =
            c.isUpload ? blockingWait(repository->upload(QUrl::fromLocalFile(source), deviceCase,
                                                         item, device, std::nullopt, {}))
                       : blockingWait(repository->download(
                             {item, deviceCase + "/" + item, c.isFolder, std::nullopt, {}},
                             DownloadDestination::directory(QUrl::fromLocalFile(localSide)), item,
                             device, std::nullopt, {}));
        // The hook captures this iteration's changes and case by reference, so it is cleared
        // before it could outlive them.
        runner->beforeRun = {};
        EXPECT_EQ(changes, 0);
        // Two copying runs in every case: the first copy and the one made again after the first
        // check differs.
        EXPECT_EQ(copyRuns(c.isUpload), 2);
        if (c.isFolder) {
            EXPECT_EQ(readFile(destination + "/sub/b.bin"), readFile(source + "/sub/b.bin"));
        }
        // In folder cases sub/b.bin is the one other file, verified and copied whether a.bin ends
        // up copied or not.
        const qsizetype others = c.isFolder ? 1 : 0;
        if (c.differsTwice) {
            EXPECT_EQ(outcome.notCopied,
                      (QList<NotCopiedItem>{{"a.bin", NotCopiedItem::Reason::verificationFailed}}));
            EXPECT_EQ(outcome.verified, others);
            EXPECT_EQ(outcome.copied, others);
            // Differing twice, a.bin is left out and the destination keeps its previous content.
            EXPECT_EQ(readFile(destination + a), "previous a");
        } else {
            EXPECT_TRUE(outcome.notCopied.isEmpty());
            EXPECT_EQ(outcome.verified, others + 1);
            EXPECT_EQ(readFile(destination + a), readFile(source + a));
        }
        EXPECT_FALSE(outcome.verificationUnavailable);
        EXPECT_TRUE(transferLeftovers(phoneSide).isEmpty());
        EXPECT_TRUE(transferLeftovers(localSide).isEmpty());
    }
    repository->setVerifiesCopies(false);
}
