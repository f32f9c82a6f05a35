// Listing, creating, renaming and deleting on the simulated phone with the real adb, with names
// a shell would choke on; questions to a phone that stopped answering.
#include "PhoneIntegration.h"
#include "adb/ADBExecutableResolver.h"
#include "async/BlockingWait.h"
#include "async/ManualClock.h"
#include "device/model/DeviceRepositoryError.h"

#include <QFile>
#include <QTest>

namespace {

// Each of these must survive the device's shell untouched.
const QStringList oddNames{
    "Mum's photos",
    "a|b.txt",
    " leading space",
    "-rf",
    "--help",
    "Фото «отпуск»",
    "..data",
    ".hidden",
    "double\"quote",
    "$(touch pwned)",
    "`id`",
    "back\\slash",
    "star*?[x]",
    "semi;colon&amp",
    "'",
    "tab\there",
};

// Adds nothing to the shared fixture: the phone, adb server and repository serve the whole suite,
// while each test gets its own empty device folder and local folder.
class PhoneFileOperations : public PhoneIntegrationTest {};

// Keeps the listing's order, so a caller that only cares about the set of names sorts both sides
// before comparing.
QStringList namesOf(const QList<DeviceFile>& files) {
    QStringList names;
    for (const DeviceFile& file : files) {
        names.append(file.name);
    }
    return names;
}

} // namespace

TEST_F(PhoneFileOperations, createListRenameAndDeleteFoldersWithOddNames) {
    // Each name is checked on both sides, in the host folder behind the device path and through
    // the repository, so a name the shell mangled fails on at least one of them.
    for (const QString& name : oddNames) {
        SCOPED_TRACE(name.toStdString());
        blockingWait(repository->createFolder(name, deviceFolder(), device));
        EXPECT_TRUE(QFileInfo(hostPath(deviceFolder()) + "/" + name).isDir());
        EXPECT_TRUE(blockingWait(repository->directoryExists(deviceFolder() + "/" + name, device)));
    }
    const QList<DeviceFile> listed = blockingWait(repository->listFiles(deviceFolder(), device));
    // The listing's order has its own test; here only the set of names matters, so both sides are
    // sorted.
    QStringList expected = oddNames;
    QStringList names = namesOf(listed);
    expected.sort();
    names.sort();
    EXPECT_EQ(names, expected);
    for (const DeviceFile& folder : listed) {
        EXPECT_TRUE(folder.isDirectory) << folder.name.toStdString();
        EXPECT_EQ(folder.path, deviceFolder() + "/" + folder.name);
        EXPECT_TRUE(folder.modifiedAt.has_value());
    }

    // Renames work from the entries listed before any rename, and the "renamed " prefix keeps each
    // new name apart from every odd name still waiting: "-rf", for example, becomes "renamed -rf",
    // which no longer starts with a dash.
    for (const DeviceFile& folder : listed) {
        SCOPED_TRACE(folder.name.toStdString());
        const QString renamed = QStringLiteral("renamed ") + folder.name;
        blockingWait(repository->renameItem(folder, renamed, device));
        EXPECT_FALSE(QFileInfo::exists(hostPath(folder.path)));
        EXPECT_TRUE(QFileInfo(hostPath(deviceFolder()) + "/" + renamed).isDir());
    }
    // Listed again because the earlier entries still point at the old names.
    for (const DeviceFile& folder : blockingWait(repository->listFiles(deviceFolder(), device))) {
        blockingWait(repository->deleteItem(folder, device));
    }
    EXPECT_TRUE(entryNames(hostPath(deviceFolder())).isEmpty());
}

TEST_F(PhoneFileOperations, listsHiddenEntriesFilesAndSizesInTheStandardOrder) {
    const QString host = hostPath(deviceFolder());
    writeFile(host + "/Track 10.mp3", QByteArray(10, 'x'));
    writeFile(host + "/track 2.mp3", QByteArray(2, 'x'));
    writeFile(host + "/.nomedia", {});
    writeFile(host + "/a|b.txt", QByteArray(3, 'x'));
    writeFile(host + "/..data/inner", QByteArray(1, 'x'));
    QDir().mkpath(host + "/Albums/deep");
    const QList<DeviceFile> listed = blockingWait(repository->listFiles(deviceFolder(), device));
    // Folders come before files, and within each group case is ignored and digit runs compare as
    // numbers, so "track 2.mp3" comes before "Track 10.mp3" even though "1" sorts before "2" as
    // text.
    EXPECT_EQ(namesOf(listed), (QStringList{"..data", "Albums", ".nomedia", "a|b.txt",
                                            "track 2.mp3", "Track 10.mp3"}));
    // Indexes follow the order above: 5 is "Track 10.mp3" (10 bytes), 3 is "a|b.txt" (3), 2 is the
    // empty ".nomedia" (0), and 1 is the folder "Albums", whose size is unset rather than 0.
    EXPECT_EQ(listed.at(5).size, 10);
    EXPECT_EQ(listed.at(3).size, 3);
    EXPECT_EQ(listed.at(2).size, 0);
    EXPECT_EQ(listed.at(1).size, std::nullopt);

    // An empty folder lists as nothing; a missing one, or a file, is an error.
    EXPECT_TRUE(
        blockingWait(repository->listFiles(deviceFolder() + "/Albums/deep", device)).isEmpty());
    // listFiles throws for both a missing path and a regular file, while directoryExists answers
    // false for the same two paths instead of throwing.
    for (const QString& notAFolder : {QString("/missing"), QString("/a|b.txt")}) {
        EXPECT_THROW(blockingWait(repository->listFiles(deviceFolder() + notAFolder, device)),
                     DeviceRepositoryError);
    }
    EXPECT_FALSE(blockingWait(repository->directoryExists(deviceFolder() + "/missing", device)));
    EXPECT_FALSE(blockingWait(repository->directoryExists(deviceFolder() + "/a|b.txt", device)));
}

// A name holding a line feed lists as one entry with its own size, even beside the file whose
// name is its first line: deleting that entry removes it and nothing else.
TEST_F(PhoneFileOperations, namesWithLineFeedsListAsThemselves) {
    const QString host = hostPath(deviceFolder());
    writeFile(host + "/IMG_1.JPG", QByteArray(5000, 'p'));
    writeFile(host + "/IMG_1.JPG\nold", QByteArray(3, 'o'));
    writeFile(host + "/\nstarts with a break", QByteArray(7, 's'));
    const QList<DeviceFile> listed = blockingWait(repository->listFiles(deviceFolder(), device));
    // Sizes are keyed by name: a listing that split names at line feeds would show an extra name
    // such as "old", or give a name the size of another file.
    QMap<QString, std::optional<qint64>> sizes;
    for (const DeviceFile& file : listed) {
        sizes.insert(file.name, file.size);
    }
    EXPECT_EQ(sizes,
              (QMap<QString, std::optional<qint64>>{
                  {"IMG_1.JPG", 5000}, {"IMG_1.JPG\nold", 3}, {"\nstarts with a break", 7}}));
    // Deleting "IMG_1.JPG\nold" must not touch "IMG_1.JPG", the file named after its first line;
    // the host check afterwards proves that file is still whole at 5000 bytes.
    for (const DeviceFile& file : listed) {
        if (file.name != "IMG_1.JPG") {
            blockingWait(repository->deleteItem(file, device));
        }
    }
    EXPECT_EQ(entryNames(host), QStringList{"IMG_1.JPG"});
    EXPECT_EQ(readFile(host + "/IMG_1.JPG").size(), 5000);
}

TEST_F(PhoneFileOperations, renameRefusesATakenNameAndDeleteRemovesFilesAndTrees) {
    const QString host = hostPath(deviceFolder());
    writeFile(host + "/IMG_1.jpg", "one");
    writeFile(host + "/IMG_2.jpg", "two");
    const QList<DeviceFile> listed = blockingWait(repository->listFiles(deviceFolder(), device));
    ASSERT_EQ(listed.size(), 2);
    // renameItem must throw itemAlreadyExists rather than overwrite, and both contents are read
    // back afterwards to show neither file was changed.
    try {
        blockingWait(repository->renameItem(listed.at(0), "IMG_2.jpg", device));
        ADD_FAILURE() << "the rename replaced an existing item";
    } catch (const DeviceRepositoryError& error) {
        EXPECT_EQ(error, DeviceRepositoryError::itemAlreadyExists());
    }
    EXPECT_EQ(readFile(host + "/IMG_1.jpg"), "one");
    EXPECT_EQ(readFile(host + "/IMG_2.jpg"), "two");

    writeFile(host + "/tree/a/b/c.txt", "c");
    blockingWait(repository->deleteItem(listed.at(0), device));
    // A hand-built entry for a tree written after the listing: name, path, isDirectory set to
    // true, and no size or modification time; its nested files go with it.
    blockingWait(repository->deleteItem({"tree", deviceFolder() + "/tree", true, {}, {}}, device));
    EXPECT_EQ(entryNames(host), QStringList{"IMG_2.jpg"});
}

// The phone's answer to a failed move names the file; words of adb's inside a name must not
// turn it into another failure with another text (an address error, an offline phone).
TEST_F(PhoneFileOperations, aFailedMoveKeepsItsOwnReasonWhateverTheNameSays) {
    // Each name holds words that adb prints for other failures, such as an address error, an
    // offline phone or an unauthorized phone.
    for (const QString name : {"invalid port.txt", "device offline.txt", "unauthorized"}) {
        SCOPED_TRACE(name.toStdString());
        // The item is gone by the time the move runs.
        const DeviceFile vanished{name, deviceFolder() + "/" + name, false, 1, {}};
        try {
            blockingWait(repository->renameItem(vanished, "renamed.txt", device));
            ADD_FAILURE() << "moving a missing item succeeded";
        } catch (const DeviceRepositoryError& error) {
            EXPECT_EQ(error.reason(), DeviceRepositoryError::Reason::other);
            EXPECT_EQ(error.diagnosticCategory(), "command_failed");
            EXPECT_TRUE(error.message().contains(name)) << error.message().toStdString();
            // With no other reason to add, the description is the message itself.
            EXPECT_EQ(error.description(), error.message());
        }
    }
}

// The phone refuses a folder where a file stands, in its own words, which the app reads.
TEST_F(PhoneFileOperations, aFolderWhereAFileStandsIsAnItemThatExists) {
    // A regular file already holds the name, so createFolder must report itemExists, and the
    // file's content is checked afterwards to show it was not replaced.
    writeFile(hostPath(deviceFolder()) + "/Notes", "a file");
    try {
        blockingWait(repository->createFolder("Notes", deviceFolder(), device));
        ADD_FAILURE() << "a folder was created over a file";
    } catch (const DeviceRepositoryError& error) {
        EXPECT_EQ(error.reason(), DeviceRepositoryError::Reason::itemExists);
        EXPECT_EQ(error.diagnosticCategory(), "item_exists");
    }
    EXPECT_EQ(readFile(hostPath(deviceFolder()) + "/Notes"), "a file");
}

TEST_F(PhoneFileOperations, sizesFreeSpaceAndFileHeads) {
    const QString host = hostPath(deviceFolder());
    // Noise followed by CR, LF and NUL bytes: a read that translated line endings or stopped at a
    // NUL would change the tail, 100,005 bytes in all.
    const QByteArray binary = noiseBytes(100'000) + QByteArray("\r\n\0\n\r", 5);
    writeFile(host + "/Mum's photo.jpg", binary);
    writeFile(host + "/folder/a.bin", noiseBytes(50'000));
    const QList<DeviceFile> listed = blockingWait(repository->listFiles(deviceFolder(), device));
    ASSERT_EQ(listed.size(), 2);

    const auto total = blockingWait(repository->totalSize(listed, device));
    ASSERT_TRUE(total.has_value());
    // du counts whole blocks, so the usage is at least the bytes.
    EXPECT_GE(*total, 150'005);
    // The total comes back as a multiple of 1024.
    EXPECT_EQ(*total % 1024, 0);
    // An empty list totals 0, while a single vanished item makes the whole total unknown (nullopt)
    // rather than a partial sum.
    EXPECT_EQ(blockingWait(repository->totalSize({}, device)), 0);
    QList<DeviceFile> withVanished = listed;
    withVanished.append({"gone", deviceFolder() + "/gone", false, 1, {}});
    EXPECT_EQ(blockingWait(repository->totalSize(withVanished, device)), std::nullopt);

    const auto available = blockingWait(repository->availableSpace(deviceFolder(), device));
    ASSERT_TRUE(available.has_value());
    EXPECT_GT(*available, 0);

    // Index 1 is the photo because the folder "folder" lists first.
    const DeviceFile photo = listed.at(1);
    ASSERT_EQ(photo.name, "Mum's photo.jpg");
    EXPECT_EQ(blockingWait(repository->readFilePrefix(photo, 4096, device)), binary.left(4096));
    // A limit past the end returns the whole file, all 100,005 bytes, with no padding.
    EXPECT_EQ(blockingWait(repository->readFilePrefix(photo, 1'000'000, device)), binary);
    // The head of a folder reads as empty rather than as an error.
    EXPECT_TRUE(blockingWait(repository->readFilePrefix(listed.at(0), 4096, device)).isEmpty());
    try {
        blockingWait(repository->readFilePrefix({"gone", deviceFolder() + "/gone", false, 1, {}},
                                                10, device));
        ADD_FAILURE() << "reading a missing file succeeded";
    } catch (const DeviceRepositoryError& error) {
        EXPECT_EQ(error.errorCase(), DeviceRepositoryError::Case::commandFailed);
        EXPECT_FALSE(error.message().isEmpty());
    }
}

// adb waits for ever on a phone that keeps the connection open and answers nothing; the
// questions the browser waits on give up once their time has passed, and say why.
TEST_F(PhoneFileOperations, questionsToASilentPhoneFailOnceTheirTimeHasPassed) {
    writeFile(hostPath(deviceFolder()) + "/a.jpg", noiseBytes(1000));
    const DeviceFile photo{"a.jpg", deviceFolder() + "/a.jpg", false, 1000, {}};
    // The manual clock lets the test expire timeouts at once instead of waiting in real time. This
    // runner and repository share it, and their own owed-cleanups file keeps them apart from the
    // suite's repository.
    ManualClock clock;
    ADBCommandRunner timedADB(std::make_shared<ADBExecutableResolver>(bundle->bundle()), clock);
    ADBDeviceRepository timed(timedADB, clock, appData->filePath("timed-owed-cleanups.json"));
    // The phone's features are asked of the adb server, which answers also for a silent phone.
    ASSERT_TRUE(blockingWait(timed.directoryExists(deviceFolder(), device)));

    struct Case {
        const char* name;
        std::function<Task<void>()> question;
    };
    const Case cases[] = {
        {"device information", [&]() -> Task<void> { co_await timed.fetchDeviceInfo(device); }},
        {"listing", [&]() -> Task<void> { co_await timed.listFiles(deviceFolder(), device); }},
        {"free space",
         [&]() -> Task<void> { co_await timed.availableSpace(deviceFolder(), device); }},
        {"file head", [&]() -> Task<void> { co_await timed.readFilePrefix(photo, 4096, device); }},
    };
    // From here the phone keeps the connection open but answers nothing.
    phone->control("silent on");
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // The question is waited on until it sleeps on the clock, which means its timeout is
        // armed, or until it ends. It must not have ended, since a silent phone gives no answer.
        auto task = spawn(testCase.question);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return clock.sleeperCount() > 0 || task.isFinished(); }, 30000));
        ASSERT_FALSE(task.isFinished());
        // An hour lies past each of these questions' time limits, so the sleeper wakes and the
        // question must fail with noAnswer.
        clock.advance(std::chrono::hours(1));
        try {
            blockingWait(task);
            ADD_FAILURE() << "a silent phone answered";
        } catch (const DeviceRepositoryError& error) {
            EXPECT_EQ(error.reason(), DeviceRepositoryError::Reason::noAnswer);
            EXPECT_FALSE(error.description().isEmpty());
        }
    }
    phone->control("silent off");
    // Once the silence ends, the same repository answers again: a timed-out question leaves it
    // usable.
    EXPECT_EQ(blockingWait(timed.readFilePrefix(photo, 4096, device)),
              readFile(hostPath(deviceFolder()) + "/a.jpg"));
}

TEST_F(PhoneFileOperations, discoveryAndDeviceInformation) {
    // The suite's private adb server sees only the one simulated phone.
    const QList<AndroidDevice> devices = blockingWait(repository->devices());
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices.at(0).id, phone->serial());
    EXPECT_EQ(devices.at(0).state, AndroidDevice::State::connected);
    EXPECT_EQ(devices.at(0).connectionMethod, ConnectionMethod::wifi);
    EXPECT_EQ(devices.at(0).name, "Simulated Phone");

    const DeviceInfo info = blockingWait(repository->fetchDeviceInfo(device));
    EXPECT_EQ(info.model, "Simulated Phone");
    EXPECT_EQ(info.androidVersion, "14");
    EXPECT_EQ(info.batteryLevel, 85);
    EXPECT_FALSE(info.isCharging);
    ASSERT_TRUE(info.totalStorage && info.freeStorage);
    // Both storage figures must be present, and free space can never exceed total space.
    EXPECT_LE(*info.freeStorage, *info.totalStorage);

    // Nothing listens on this port: adb says so with status 0, and that is a failure.
    try {
        blockingWait(repository->connect("127.0.0.1", "1"));
        ADD_FAILURE() << "connecting to a closed port succeeded";
    } catch (const DeviceRepositoryError& error) {
        // The connection failure is reported from adb's output even though adb exits with status
        // 0.
        EXPECT_EQ(error.errorCase(), DeviceRepositoryError::Case::connectionFailed);
        EXPECT_FALSE(error.message().isEmpty());
    }
}
