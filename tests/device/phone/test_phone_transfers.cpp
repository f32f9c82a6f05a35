// Uploads and downloads between a local folder and the simulated phone with the real adb:
// files and folder trees, odd names, replacing existing items, resuming, cancelling, faults.
#include "PhoneIntegration.h"
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "device/model/DeviceRepositoryError.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>

namespace {

// Fixture for the transfer tests. TearDown undoes the "rate" and "drop" controls that several
// tests set on the phone, so a test that fails before undoing them does not slow or cut the
// connection for the next one.
class PhoneTransfers : public PhoneIntegrationTest {
protected:
    // This test's adb runs that still name a transfer's temporary item; other test runs on the
    // machine have their own.
    static QStringList runsOnTemporaryItems() {
        // The output of processesMentioning is narrowed to lines that contain this suite's bundle
        // path. A non-empty result means an adb run of this test still names a temporary item
        // after its transfer has ended.
        return processesMentioning(".afm-").filter(bundle->path());
    }

    void TearDown() override {
        if (phone) {
            phone->control("rate off");
            phone->control("drop cancel");
        }
    }
};

// Every report of one transfer, in order.
struct ProgressLog {
    // Appended to by the handler, one entry per report, in the order the repository calls it.
    QList<TransferProgress> reports;

    // The handler captures this, so the log must outlive every call the transfer makes. Each test
    // keeps its log alive until blockingWait has returned.
    TransferProgressHandler handler() {
        return [this](const TransferProgress& progress) { reports.append(progress); };
    }

    // Compares each report with the one before it, so an empty or one-report log passes. For
    // example, 0.2, 0.5, 0.5, 1.0 passes, while 0.2, 0.6, 0.4 fails at index 2.
    bool neverDecreases() const {
        for (qsizetype index = 1; index < reports.size(); ++index) {
            if (reports.at(index).fractionCompleted < reports.at(index - 1).fractionCompleted) {
                return false;
            }
        }
        return true;
    }
};

// Builds the DeviceFile for a device path. The name is the part after the last slash, so "/x/Trip
// | copy" gives "Trip | copy". Folders carry no size.
DeviceFile deviceItem(const QString& path, bool isDirectory) {
    return {path.section('/', -1),
            path,
            isDirectory,
            isDirectory ? std::nullopt : std::optional<qint64>(QFileInfo(path).size()),
            {}};
}

// Waits for the task and keeps whatever it threw. An empty exception_ptr means it finished
// normally, so a test can check the failure's type afterwards.
template <typename T> std::exception_ptr failureOf(const TaskHandle<T>& handle) {
    try {
        blockingWait(handle);
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Rethrows the failure only to match its type. An empty pointer or an exception of any other type
// gives false; for example, isError<CancelledError> on a DeviceRepositoryError is false.
template <typename Error> bool isError(const std::exception_ptr& failure) {
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const Error&) {
        return true;
    } catch (...) {
    }
    return false;
}

// A small tree with the names that trip shells and path code.
void writeOddTree(const QString& root) {
    // The tree mixes an apostrophe, guillemets and a pipe, names that start with "-" or a space, a
    // shell substitution inside a hidden folder with a "..data" child, Cyrillic names, a zero-byte
    // file and an empty folder. File sizes run from 0 to 300,000 bytes.
    writeFile(root + "/Mum's «фото» | -x.jpg", noiseBytes(70'000));
    writeFile(root + "/-rf", noiseBytes(10));
    writeFile(root + "/ leading space.txt", "space");
    writeFile(root + "/.hidden/..data/$(id).bin", noiseBytes(300'000));
    writeFile(root + "/Альбом 2/track 10.mp3", noiseBytes(120'000));
    writeFile(root + "/Альбом 2/empty.txt", {});
    // An empty folder has no file whose writing would create it, so it is made directly. The tree
    // comparisons then check that it survives both ways.
    QDir().mkpath(root + "/empty folder");
}

} // namespace

// Each name must arrive on the device byte for byte and come back the same way. An upload's last
// report is labelled with the local source name; a download's last report is labelled with the
// name it was given.
TEST_F(PhoneTransfers, singleFilesWithOddNamesBothWays) {
    const QStringList names{"Mum's «фото» | -x.jpg", "-rf", " space .bin", "$(id)`x`.txt",
                            "..data"};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // The size depends on the name, for example 50,003 bytes for "-rf", so content that landed
        // under another name's path would not match.
        const QByteArray content = noiseBytes(50'000 + name.size());
        // The "source " prefix makes the local name differ from the device name, which shows that
        // the upload's report uses the local one.
        const QString source = localFolder() + "/source " + name;
        writeFile(source, content);
        ProgressLog uploadLog;
        blockingWait(repository->upload(QUrl::fromLocalFile(source), deviceFolder(), name, device,
                                        std::nullopt, uploadLog.handler()));
        EXPECT_EQ(readFile(hostPath(deviceFolder()) + "/" + name), content);
        ASSERT_FALSE(uploadLog.reports.isEmpty());
        EXPECT_EQ(uploadLog.reports.last(), (TransferProgress{1.0, "source " + name}));

        const DeviceFile uploaded = deviceItem(deviceFolder() + "/" + name, false);
        ProgressLog downloadLog;
        blockingWait(repository->download(
            uploaded, DownloadDestination::directory(QUrl::fromLocalFile(localFolder() + "/down")),
            name, device, std::nullopt, downloadLog.handler()));
        EXPECT_EQ(readFile(localFolder() + "/down/" + name), content);
        EXPECT_EQ(downloadLog.reports.last(), (TransferProgress{1.0, name}));
    }
    // Under another name, and to an exact item.
    const DeviceFile first = deviceItem(deviceFolder() + "/-rf", false);
    // A directory destination with a new name saves the file under that name inside the folder.
    blockingWait(repository->download(
        first, DownloadDestination::directory(QUrl::fromLocalFile(localFolder())), "другое имя",
        device, std::nullopt, {}));
    // An item destination gives the exact local path, so the name argument "ignored" does not
    // appear anywhere. The folder "exact" does not exist beforehand, so it must be created.
    blockingWait(repository->download(
        first, DownloadDestination::item(QUrl::fromLocalFile(localFolder() + "/exact/it's")),
        "ignored", device, std::nullopt, {}));
    EXPECT_EQ(readFile(localFolder() + "/другое имя"), readFile(hostPath(first.path)));
    EXPECT_EQ(readFile(localFolder() + "/exact/it's"), readFile(hostPath(first.path)));
    // After successful transfers, no temporary transfer item is left on either side.
    EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
    EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).isEmpty());
}

// The odd tree is uploaded under a new name and then downloaded under a third name. Both copies
// must match the source tree exactly.
TEST_F(PhoneTransfers, folderTreesBothWays) {
    const QString source = localFolder() + "/Поездка ' 2024";
    writeOddTree(source);
    ProgressLog uploadLog;
    blockingWait(repository->upload(QUrl::fromLocalFile(source), deviceFolder(), "Trip | copy",
                                    device, std::nullopt, uploadLog.handler()));
    const QString deviceTree = hostPath(deviceFolder()) + "/Trip | copy";
    EXPECT_EQ(treeOf(deviceTree), treeOf(source));
    EXPECT_TRUE(uploadLog.neverDecreases());
    // For a folder, the final report carries the local folder's name, not the "Trip | copy" it was
    // given on the device.
    EXPECT_EQ(uploadLog.reports.last(), (TransferProgress{1.0, "Поездка ' 2024"}));

    ProgressLog downloadLog;
    blockingWait(repository->download(
        deviceItem(deviceFolder() + "/Trip | copy", true),
        DownloadDestination::directory(QUrl::fromLocalFile(localFolder() + "/back")), "-back",
        device, std::nullopt, downloadLog.handler()));
    // The download lands at the destination folder plus the given name, "back/-back", even though
    // "back" did not exist beforehand.
    EXPECT_EQ(treeOf(localFolder() + "/back/-back"), treeOf(source));
    EXPECT_TRUE(downloadLog.neverDecreases());
    EXPECT_EQ(downloadLog.reports.last(), (TransferProgress{1.0, "Trip | copy"}));
    EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
    EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).isEmpty());
}

// A file standing at a folder's name is replaced by the folder, while a folder already there is
// merged into. This holds both on the device and locally.
TEST_F(PhoneTransfers, foldersReplaceFilesAndMergeIntoFolders) {
    const QString source = localFolder() + "/album";
    writeFile(source + "/new.jpg", "new");
    // A file of the folder's name is replaced by the folder.
    writeFile(hostPath(deviceFolder()) + "/album", "a file in the way");
    blockingWait(repository->upload(QUrl::fromLocalFile(source), deviceFolder(), "album", device,
                                    std::nullopt, {}));
    EXPECT_EQ(treeOf(hostPath(deviceFolder()) + "/album"), treeOf(source));
    // An existing folder is merged into.
    writeFile(hostPath(deviceFolder()) + "/album/kept.jpg", "kept");
    writeFile(source + "/second.jpg", "second");
    blockingWait(repository->upload(QUrl::fromLocalFile(source), deviceFolder(), "album", device,
                                    std::nullopt, {}));
    EXPECT_EQ(entryNames(hostPath(deviceFolder()) + "/album"),
              (QStringList{"kept.jpg", "new.jpg", "second.jpg"}));

    const DeviceFile album = deviceItem(deviceFolder() + "/album", true);
    const QString target = localFolder() + "/target";
    // The same conflict on the local side: a file named "album" sits where the downloaded folder
    // should go.
    writeFile(target + "/album", "a local file in the way");
    blockingWait(repository->download(album,
                                      DownloadDestination::directory(QUrl::fromLocalFile(target)),
                                      "album", device, std::nullopt, {}));
    EXPECT_EQ(treeOf(target + "/album"), treeOf(hostPath(deviceFolder()) + "/album"));
    // A file present only in the local copy must survive a second download, so a folder download
    // merges rather than replaces.
    writeFile(target + "/album/local only.txt", "mine");
    blockingWait(repository->download(album,
                                      DownloadDestination::directory(QUrl::fromLocalFile(target)),
                                      "album", device, std::nullopt, {}));
    EXPECT_EQ(readFile(target + "/album/local only.txt"), "mine");
    EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
    EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).isEmpty());
}

// Files already present with the same content are skipped, and the number of adb runs shows how
// the files were grouped.
TEST_F(PhoneTransfers, aRepeatedFolderTransferSkipsFilesAlreadyThere) {
    const QString source = localFolder() + "/tree";
    writeFile(source + "/a.bin", noiseBytes(1000));
    writeFile(source + "/sub/b.bin", noiseBytes(2000));
    writeFile(source + "/sub/c.bin", noiseBytes(3000));
    // sub/A.bin and a.bin differ only in letter case, so they need separate pushes even though
    // they sit in different folders.
    writeFile(source + "/sub/A.bin", noiseBytes(1500));
    blockingWait(repository->upload(QUrl::fromLocalFile(source), deviceFolder(), "tree", device,
                                    std::nullopt, {}));
    // adb copies many files of many folders in one run, side by side: a.bin and A.bin need two,
    // as the phone's storage ignores letter case.
    EXPECT_EQ(runner->count("push"), 2);
    EXPECT_EQ(treeOf(hostPath(deviceFolder()) + "/tree"), treeOf(source));

    // b.bin grows by one byte and d.bin is new, while a.bin, c.bin and A.bin stay as they were.
    // The two files to send have different names, so they fit into one push.
    writeFile(source + "/sub/b.bin", noiseBytes(2001));
    writeFile(source + "/d.bin", noiseBytes(10));
    // Clearing the recorded calls makes the counts below cover only the second upload.
    runner->calls.clear();
    ProgressLog log;
    blockingWait(repository->upload(QUrl::fromLocalFile(source), deviceFolder(), "tree", device,
                                    std::nullopt, log.handler()));
    EXPECT_EQ(runner->count("push"), 1);
    EXPECT_EQ(treeOf(hostPath(deviceFolder()) + "/tree"), treeOf(source));
    EXPECT_TRUE(log.neverDecreases());

    const DeviceFile tree = deviceItem(deviceFolder() + "/tree", true);
    const auto destination =
        DownloadDestination::directory(QUrl::fromLocalFile(localFolder() + "/down"));
    // The first download fills down/tree. a.bin then shrinks on the device from 1,000 to 999
    // bytes, making it the only file that differs.
    blockingWait(repository->download(tree, destination, "tree", device, std::nullopt, {}));
    writeFile(hostPath(deviceFolder()) + "/tree/a.bin", noiseBytes(999));
    runner->calls.clear();
    blockingWait(repository->download(tree, destination, "tree", device, std::nullopt, {}));
    // Only the changed file comes again, in one stream.
    EXPECT_EQ(runner->count("exec-out"), 1);
    EXPECT_EQ(runner->count("pull"), 0);
    for (const QStringList& call : runner->calls) {
        if (call.value(2) == "exec-out") {
            EXPECT_TRUE(call.last().contains("./a.bin") && !call.last().contains("b.bin"))
                << call.last().toStdString();
        }
    }
    EXPECT_EQ(treeOf(localFolder() + "/down/tree"), treeOf(hostPath(deviceFolder()) + "/tree"));
}

// While the new content is being copied into a temporary item, the old item keeps its content on
// both the device and the local side.
TEST_F(PhoneTransfers, thePreviousItemStaysIntactUntilItsSwap) {
    const QString deviceFile = hostPath(deviceFolder()) + "/photo.jpg";
    writeFile(deviceFile, "previous photo");
    const QByteArray replacement = noiseBytes(1'500'000);
    writeFile(localFolder() + "/photo.jpg", replacement);
    // The rate 1,000,000 slows the link enough for the 1,500,000-byte copy to be caught while it
    // is running.
    phone->control("rate 1000000");
    auto upload = spawn(repository->upload(QUrl::fromLocalFile(localFolder() + "/photo.jpg"),
                                           deviceFolder(), "photo.jpg", device, std::nullopt, {}));
    // Waits until a temporary item appears on the device or the upload ends. The next check fails
    // the test if the upload ended first, since then no mid-copy state was seen.
    ASSERT_TRUE(waitUntil([&] {
        return !transferLeftovers(hostPath(deviceFolder())).isEmpty() || upload.isFinished();
    }));
    EXPECT_FALSE(upload.isFinished());
    // Mid-copy, the old file is untouched and the temporary item's path contains
    // "/.afm-transfer-".
    EXPECT_EQ(readFile(deviceFile), "previous photo");
    EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).at(0).contains("/.afm-transfer-"));
    blockingWait(upload);
    EXPECT_EQ(readFile(deviceFile), replacement);
    // After the swap, photo.jpg is the only entry, so no temporary item remains beside it.
    EXPECT_EQ(entryNames(hostPath(deviceFolder())), QStringList{"photo.jpg"});

    const QString localFile = localFolder() + "/down/photo.jpg";
    writeFile(localFile, "previous local photo");
    auto download =
        spawn(repository->download(deviceItem(deviceFolder() + "/photo.jpg", false),
                                   DownloadDestination::item(QUrl::fromLocalFile(localFile)),
                                   "photo.jpg", device, std::nullopt, {}));
    // Same check for a download into an exact local path: the old local file stays as it is until
    // the swap.
    ASSERT_TRUE(waitUntil([&] {
        return !transferLeftovers(localFolder() + "/down").isEmpty() || download.isFinished();
    }));
    EXPECT_FALSE(download.isFinished());
    EXPECT_EQ(readFile(localFile), "previous local photo");
    blockingWait(download);
    EXPECT_EQ(readFile(localFile), replacement);
    EXPECT_EQ(entryNames(localFolder() + "/down"), QStringList{"photo.jpg"});
}

// Cancelling in the middle of each kind of transfer must end with CancelledError, leave no adb run
// on a temporary item and no temporary item on either side, and keep the receiving side's previous
// content.
TEST_F(PhoneTransfers, aCancelledTransferEndsADBAndCleansUpBothSides) {
    struct Case {
        const char* transfer;
        bool isUpload;
        bool isFolder;
    };
    const Case cases[] = {
        {"single-file upload", true, false},
        {"folder upload", true, true},
        {"single-file download", false, false},
        {"folder download", false, true},
    };
    const QByteArray large = noiseBytes(3'000'000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transfer);
        const QString name = QString("cancelled ") + c.transfer;
        const QString deviceSide = hostPath(deviceFolder()) + "/" + name;
        const QString localSide = localFolder() + "/" + name;
        // The previous items, which a cancelled transfer must leave as they are.
        const QString previous = c.isFolder ? "/big.bin" : "";
        writeFile(deviceSide + previous, c.isUpload ? "previous" : large);
        writeFile(localSide + previous, c.isUpload ? large : "previous");
        // At rate 500,000, the 3,000,000-byte copy lasts long enough to be cancelled while it
        // runs.
        phone->control("rate 500000");
        runner->calls.clear();
        auto transfer =
            c.isUpload ? spawn(repository->upload(QUrl::fromLocalFile(localSide), deviceFolder(),
                                                  name, device, std::nullopt, {}))
                       : spawn(repository->download(
                             deviceItem(deviceFolder() + "/" + name, c.isFolder),
                             DownloadDestination::directory(QUrl::fromLocalFile(localFolder())),
                             name, device, std::nullopt, {}));
        // Temporary items appear on the receiving side: the device for uploads, the local folder
        // for downloads.
        const QString receiving = c.isUpload ? hostPath(deviceFolder()) : localFolder();
        ASSERT_TRUE(waitUntil(
            [&] { return !transferLeftovers(receiving).isEmpty() || transfer.isFinished(); }));
        ASSERT_FALSE(transfer.isFinished());
        // failureOf waits for the cancelled task to end, so every check below sees its final
        // state.
        transfer.cancel();
        EXPECT_TRUE(isError<CancelledError>(failureOf(transfer)));
        // The rate is lifted only after the task has ended, so the next case starts at full speed.
        phone->control("rate off");

        // The query runs a second time only to list the runs still active when the check fails.
        EXPECT_TRUE(runsOnTemporaryItems().isEmpty())
            << runsOnTemporaryItems().join("\n").toStdString();
        EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).isEmpty());
        EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
        // The receiving side still reads "previous": the cancelled copy never replaced it.
        EXPECT_EQ(readFile((c.isUpload ? deviceSide : localSide) + previous), "previous");
    }
}

// One batch is checked and placed while the next is pushed. Files of one name go in batches of
// their own (the phone's storage ignores letter case), so this folder takes five; the third
// push is stopped as it starts, while the second batch is being placed.
TEST_F(PhoneTransfers, aFolderUploadStoppedInABatchKeepsTheBatchesBeforeIt) {
    // Each fault strikes as the third push begins: either the test cancels the transfer or the
    // phone drops the connection after 50,000 bytes.
    struct Case {
        const char* fault;
        bool cancels;
    };
    const Case cases[] = {
        {"cancelled", true},
        {"connection lost", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fault);
        const QString name = QString("batches ") + c.fault;
        QMap<QString, QByteArray> files;
        for (int index = 1; index <= 5; ++index) {
            // The parts alternate between "photo.JPG" and "PHOTO.jpg", so neighbouring parts share
            // a name when letter case is ignored. That gives five batches of 200,001 to 200,005
            // bytes each.
            const QString path = QStringLiteral("part %1/%2")
                                     .arg(index)
                                     .arg(index % 2 == 0 ? QStringLiteral("PHOTO.jpg")
                                                         : QStringLiteral("photo.JPG"));
            files.insert(path, noiseBytes(200'000 + index));
            writeFile(localFolder() + "/" + name + "/" + path, files.value(path));
        }
        // Declared before the hook so that the hook can cancel the transfer through it.
        std::optional<TaskHandle<TransferOutcome>> transfer;
        int pushes = 0;
        runner->beforeRun = [&](const QStringList& arguments) {
            // Counts every push, but acts only on the third.
            if (arguments.value(2) == "push" && ++pushes == 3) {
                if (c.cancels) {
                    transfer->cancel();
                } else {
                    phone->control("drop after 50000");
                }
            }
        };
        transfer = spawn(repository->upload(QUrl::fromLocalFile(localFolder() + "/" + name),
                                            deviceFolder(), name, device, std::nullopt, {}));
        const std::exception_ptr failure = failureOf(*transfer);
        // Cleared before the next iteration, because the hook refers to this iteration's locals.
        runner->beforeRun = {};
        EXPECT_EQ(pushes, 3);
        if (c.cancels) {
            EXPECT_TRUE(isError<CancelledError>(failure));
            EXPECT_TRUE(runsOnTemporaryItems().isEmpty())
                << runsOnTemporaryItems().join("\n").toStdString();
        } else {
            EXPECT_TRUE(isError<DeviceRepositoryError>(failure));
            // The phone is reconnected before the listing, which removes what the cut-off transfer
            // left behind.
            reconnect();
            // What the cut-off transfer could not remove goes with the next listing.
            blockingWait(spawn(repository->listFiles(deviceFolder(), device)));
        }

        const QString uploaded = hostPath(deviceFolder()) + "/" + name;
        int placed = 0;
        // Each file that exists must be complete, so a batch is never left half-placed under its
        // final names.
        for (auto file = files.begin(); file != files.end(); ++file) {
            SCOPED_TRACE(file.key().toStdString());
            const QString path = uploaded + "/" + file.key();
            if (QFileInfo::exists(path)) {
                EXPECT_EQ(readFile(path), file.value());
                ++placed;
            }
        }
        // The first batch was placed before the third push began, the second while it ran; a
        // lost connection may have cut the second one's placement.
        if (c.cancels) {
            EXPECT_EQ(placed, 2);
        } else {
            EXPECT_GE(placed, 1);
            EXPECT_LE(placed, 2);
        }
        // The stream operator lists any leftover items when the check fails.
        EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).isEmpty())
            << transferLeftovers(hostPath(deviceFolder())).join(", ").toStdString();
    }
}

// Two uploads fail at different steps, and neither may leave a temporary item or a stray file.
TEST_F(PhoneTransfers, failuresOnAReachablePhoneLeaveNoTemporaryItems) {
    writeFile(localFolder() + "/a.bin", noiseBytes(100'000));
    // blocker.txt is a file standing where the first case expects a folder.
    writeFile(hostPath(deviceFolder()) + "/blocker.txt", "a file, not a folder");
    struct Case {
        const char* reason;
        QString remoteFolder;
        QString name;
    };
    const Case cases[] = {
        // adb cannot create its copy below a file.
        {"push refused", deviceFolder() + "/blocker.txt", "a.bin"},
        // The copy arrives, but the swap cannot move it under a folder that does not exist.
        {"swap refused", deviceFolder(), "no such folder/a.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        const std::exception_ptr failure =
            failureOf(spawn(repository->upload(QUrl::fromLocalFile(localFolder() + "/a.bin"),
                                               c.remoteFolder, c.name, device, std::nullopt, {})));
        EXPECT_TRUE(isError<DeviceRepositoryError>(failure));
        EXPECT_TRUE(transferLeftovers(hostPath(deviceFolder())).isEmpty());
    }
    // After both failures, only blocker.txt remains, and its content is unchanged.
    EXPECT_EQ(entryNames(hostPath(deviceFolder())), QStringList{"blocker.txt"});
    EXPECT_EQ(readFile(hostPath(deviceFolder()) + "/blocker.txt"), "a file, not a folder");
}

// When the connection drops mid-copy, the error must carry adb's own message instead of a generic
// one.
TEST_F(PhoneTransfers, aDroppedConnectionSurfacesADBsError) {
    struct Case {
        const char* transfer;
        bool isUpload;
    };
    const Case cases[] = {{"upload", true}, {"download", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transfer);
        const QString name = QString("dropped ") + c.transfer + ".bin";
        // A 2,000,000-byte file sits on the sending side, and the phone drops the connection after
        // 300,000 bytes, so adb fails while copying.
        writeFile((c.isUpload ? localFolder() : hostPath(deviceFolder())) + "/" + name,
                  noiseBytes(2'000'000));
        phone->control("drop after 300000");
        std::exception_ptr failure =
            c.isUpload
                ? failureOf(
                      spawn(repository->upload(QUrl::fromLocalFile(localFolder() + "/" + name),
                                               deviceFolder(), name, device, std::nullopt, {})))
                : failureOf(spawn(repository->download(
                      deviceItem(deviceFolder() + "/" + name, false),
                      DownloadDestination::directory(QUrl::fromLocalFile(localFolder() + "/down")),
                      name, device, std::nullopt, {})));
        ASSERT_TRUE(isError<DeviceRepositoryError>(failure));
        try {
            std::rethrow_exception(failure);
        } catch (const DeviceRepositoryError& error) {
            // The error must be commandFailed with a non-blank message. Its reason must not be
            // incompleteTransfer, which belongs to a pull that adb reports as a success but that
            // leaves a short file.
            EXPECT_EQ(error.errorCase(), DeviceRepositoryError::Case::commandFailed);
            EXPECT_FALSE(error.message().trimmed().isEmpty());
            EXPECT_NE(error.reason(), DeviceRepositoryError::Reason::incompleteTransfer);
        }
        EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
        // Reconnects so that the next case starts on a live connection.
        reconnect();
    }
}

TEST_F(PhoneTransfers, aPullThatLeavesAShortFileFailsAsIncomplete) {
    // Uses fresh preferences with the app language set to English before the error is compared
    // with one built by commandFailed.
    FreshPreferences preferences;
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    const QString album = hostPath(deviceFolder()) + "/album";
    writeFile(album + "/a.jpg", noiseBytes(2'000'000));
    phone->control("rate 500000");
    auto download = spawn(
        repository->download(deviceItem(deviceFolder() + "/album", true),
                             DownloadDestination::directory(QUrl::fromLocalFile(localFolder())),
                             "album", device, std::nullopt, {}));
    // The file shrinks on the phone while it is being read: adb ends the pull early and
    // reports success.
    ASSERT_TRUE(waitUntil([&] {
        // Hidden is needed because temporary names start with a dot. A temporary item larger than
        // 200,000 bytes shows the pull is well under way.
        QDirIterator files(localFolder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            if (files.next().contains("/.afm-") && files.fileInfo().size() > 200'000) {
                return true;
            }
        }
        return download.isFinished();
    }));
    ASSERT_FALSE(download.isFinished());
    // Shrinks the phone's file to 100,000 bytes, less than has already been pulled, then lifts the
    // rate so the pull ends quickly.
    QFile::resize(album + "/a.jpg", 100'000);
    phone->control("rate off");
    const std::exception_ptr failure = failureOf(download);
    ASSERT_TRUE(isError<DeviceRepositoryError>(failure));
    try {
        std::rethrow_exception(failure);
    } catch (const DeviceRepositoryError& error) {
        EXPECT_EQ(error, DeviceRepositoryError::commandFailed(
                             DeviceRepositoryError::Reason::incompleteTransfer));
    }
    // The short file is not placed at its final path, and its temporary item is gone.
    EXPECT_FALSE(QFileInfo::exists(localFolder() + "/album/a.jpg"));
    EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
}

TEST_F(PhoneTransfers, progressFractionsNeverDecrease) {
    writeFile(localFolder() + "/one.bin", noiseBytes(16'000'000));
    writeFile(localFolder() + "/tree/a.bin", noiseBytes(8'000'000));
    writeFile(localFolder() + "/tree/b.bin", noiseBytes(8'000'000));
    // Three folders that each hold a file named a.bin.
    for (const char* folder : {"one", "two", "three"}) {
        writeFile(localFolder() + "/batches/" + folder + "/a.bin", noiseBytes(3'000'000));
    }
    // Slow enough that the poller reports mid-copy even on a busy machine, fast enough that
    // the poller's own commands are not stuck for seconds behind a 1 MiB packet of the copy
    // (one connection carries both, as over a cable).
    phone->control("rate 4000000");
    struct Case {
        const char* transfer;
        std::function<Task<TransferOutcome>(TransferProgressHandler)> run;
    };
    const Case cases[] = {
        {"single-file upload",
         [&](TransferProgressHandler progress) {
             return repository->upload(QUrl::fromLocalFile(localFolder() + "/one.bin"),
                                       deviceFolder(), "one.bin", device, std::nullopt, progress);
         }},
        {"folder upload",
         [&](TransferProgressHandler progress) {
             return repository->upload(QUrl::fromLocalFile(localFolder() + "/tree"), deviceFolder(),
                                       "tree", device, std::nullopt, progress);
         }},
        // One name in three folders: three batches, each pushed while the one before is placed.
        {"folder upload in batches",
         [&](TransferProgressHandler progress) {
             return repository->upload(QUrl::fromLocalFile(localFolder() + "/batches"),
                                       deviceFolder(), "batches", device, std::nullopt, progress);
         }},
        {"single-file download",
         [&](TransferProgressHandler progress) {
             return repository->download(
                 deviceItem(deviceFolder() + "/one.bin", false),
                 DownloadDestination::directory(QUrl::fromLocalFile(localFolder() + "/down")),
                 "one.bin", device, std::nullopt, progress);
         }},
        {"folder download",
         [&](TransferProgressHandler progress) {
             return repository->download(
                 deviceItem(deviceFolder() + "/tree", true),
                 DownloadDestination::directory(QUrl::fromLocalFile(localFolder() + "/down")),
                 "tree", device, std::nullopt, progress);
         }},
    };
    // The cases run in order: the two downloads read one.bin and tree, which the first two cases
    // uploaded.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transfer);
        ProgressLog log;
        blockingWait(c.run(log.handler()));
        EXPECT_TRUE(log.neverDecreases());
        // The measured copy reports while adb works, before the final report.
        EXPECT_GE(log.reports.size(), 3);
        EXPECT_EQ(log.reports.last().fractionCompleted, 1.0);
    }
}
