// Both view models against the simulated phone with the real adb: choosing the phone,
// browsing into a folder with odd names, creating, renaming and deleting there, and the
// browser's connection flag following a dropped connection, uploads and downloads of
// several items through the panels with both answers to the name question, a download
// cut by a lost phone and continued, and cancelled transfers.
#include "DeviceSimulatorFixture.h"
#include "FakeBundle.h"
#include "RecordingStatistics.h"
#include "ScriptedPhotoServices.h"
#include "adb/ADBCommandRunner.h"
#include "adb/ADBExecutableResolver.h"
#include "browser/FileBrowserViewModel.h"
#include "connection/ConnectionViewModel.h"
#include "device/repository/ADBDeviceRepository.h"
#include "platform/FreshPreferences.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The same adb binary starts the simulated phone and is copied into the bundle that the suite's
// command runner resolves, so both sides use one adb.
const QString systemADB = QStringLiteral("/usr/lib/android-sdk/platform-tools/adb");
// Generous: adb and the phone's shell share two cores with the rest of the suite.
constexpr int patience = 60000;

// The window's panels, answered in advance.
class AnsweredPanels : public TransferPanels {
public:
    // Returned as the upload panel's choice each time showUploadPanel asks.
    QList<QUrl> itemsToUpload;
    // Returned as the download panel's choice; a test that never sets it answers with no folder.
    std::optional<QUrl> downloadFolder;

    // Both answers complete at once, so a panel request never waits in these tests.
    Task<QList<QUrl>> chooseItemsToUpload() override { co_return itemsToUpload; }
    Task<std::optional<QUrl>> chooseDownloadFolder() override { co_return downloadFolder; }
};

// Every file and folder below `folder` by relative path; a folder maps to "<folder>".
QMap<QString, QByteArray> tree(const QString& folder) {
    // QDir::Hidden lists dot-named entries too, so temporary files are caught; keys are relative
    // paths and QMap keeps them sorted, so two trees compare equal only when every path and its
    // content match.
    QMap<QString, QByteArray> result;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(folder).relativeFilePath(path);
        if (it.fileInfo().isDir()) {
            result.insert(relative, "<folder>");
        } else {
            QFile file(path);
            // EXPECT rather than ASSERT, since ASSERT cannot return from a function that returns a
            // value; an unopened file reads as empty content.
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            result.insert(relative, file.readAll());
        }
    }
    return result;
}

QStringList leftovers(const QString& folder) {
    QStringList result;
    for (const QString& path : tree(folder).keys()) {
        // Entries with ".afm-" in their path are what the cancel test waits for while a copy
        // arrives, so any found after a transfer is a temporary copy that stayed behind.
        if (path.contains(QLatin1String(".afm-"))) {
            result.append(path);
        }
    }
    return result;
}

// Creates parent folders first; a failed ASSERT leaves only this helper, so callers go on with
// whatever was written.
void write(const QString& path, const QByteArray& content) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Every byte value, then enough more to span several of adb's blocks.
QByteArray awkwardBytes(char seed) {
    // 256 bytes holding every value, then 300000 bytes where byte i is i*31+seed wrapped into a
    // char: with seed 1, index 1 gives 32. Different seeds give files of equal length with
    // different contents.
    QByteArray bytes;
    for (int value = 0; value < 256; ++value) {
        bytes.append(char(value));
    }
    for (int index = 0; index < 300000; ++index) {
        bytes.append(char(index * 31 + seed));
    }
    return bytes;
}

class BrowserOnPhone : public testing::Test {
protected:
    // Each test gets its own simulated phone, but its view models use the suite-wide repository,
    // which is built before any SetUp runs.
    void SetUp() override {
        DeviceSimulatorFixture::Options options;
        options.adbPath = systemADB;
        phone = std::make_unique<DeviceSimulatorFixture>(options);
        // An ASSERT failing in SetUp skips the test body; TearDown still runs and resets what
        // exists.
        ASSERT_NO_THROW(phone->start());
        connection = std::make_unique<ConnectionViewModel>(*repository, statistics);
        // The same scripted photo services fill all three photo-related slots.
        browser = std::make_unique<FileBrowserViewModel>(
            FileBrowserViewModel::Services{*repository, statistics, photos, photos, photos});
    }

    void TearDown() override {
        // Torn down in reverse order of creation: the browser and connection view models go before
        // the phone they talk to.
        browser.reset();
        connection.reset();
        phone.reset();
    }

    // Shared by the whole suite: work cancelled with a test's view models still ends in them
    // after the test.
    static void SetUpTestSuite() {
        // The runner resolves adb from the bundle and the repository runs commands through the
        // runner, so they are built in that order and deleted in reverse by TearDownTestSuite.
        bundle = new FakeBundle;
        QFile binary(systemADB);
        ASSERT_TRUE(binary.open(QIODevice::ReadOnly));
        bundle->writeExecutable(binary.readAll());
        runner = new ADBCommandRunner(std::make_shared<ADBExecutableResolver>(bundle->bundle()));
        repository = new ADBDeviceRepository(*runner);
    }

    static void TearDownTestSuite() {
        delete repository;
        delete runner;
        delete bundle;
    }

    // Chooses the simulated phone on the connection screen and opens it in the browser.
    void choosePhone() {
        // Monitoring must be started before the simulated phone can appear in discoveredDevices;
        // the wait needs both its serial and a connected state.
        connection->startMonitoring();
        const auto listed = [this] {
            const auto& devices = connection->discoveredDevices();
            return std::any_of(devices.begin(), devices.end(), [this](const AndroidDevice& device) {
                return device.id == phone->serial() &&
                       device.state == AndroidDevice::State::connected;
            });
        };
        ASSERT_TRUE(QTest::qWaitFor(listed, patience));
        // Selects the index whose id matches the serial; other devices adb knows of are skipped.
        for (int index = 0; index < connection->discoveredDevices().size(); ++index) {
            if (connection->discoveredDevices().at(index).id == phone->serial()) {
                connection->selectDeviceAt(index);
            }
        }
        ASSERT_TRUE(connection->connectedDevice().has_value());
        // Choosing a device ends monitoring.
        EXPECT_FALSE(connection->isMonitoring());
        // The first listing waits for the sidebar, the card and the favourites.
        QSignalSpy firstListing(browser->fileList(), &QAbstractItemModel::modelReset);
        browser->openDevice(*connection->connectedDevice());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !firstListing.isEmpty() || browser->errorMessage(); }, patience));
        waitForListing();
    }

    // A listing marks itself loading as soon as it starts.
    void waitForListing() {
        // Both loading and sorting must have ended, then no error may be showing.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !browser->isLoading() && !browser->isSorting(); }, patience));
        ASSERT_EQ(browser->errorMessage(), std::nullopt);
    }

    bool waitForEntry(const QString& name, bool present) {
        // Polls the current names until `name` is present or absent as asked, or patience runs
        // out.
        return QTest::qWaitFor([&] { return names().contains(name) == present; }, patience);
    }

    QStringList names() const {
        QStringList result;
        for (const DeviceFile& file : browser->files()) {
            result.append(file.name);
        }
        return result;
    }

    // Answers the name question about `names` (sorted) and waits for the copy and the new listing.
    void answerQuestionAndFinish(const QStringList& names, bool useAlternativeNames) {
        // An error also ends the wait, so the next assertion can print it instead of only timing
        // out.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return browser->transferConflictState() || browser->errorMessage(); },
            patience));
        ASSERT_TRUE(browser->transferConflictState()) << browser->errorMessage()->toStdString();
        // Sorted copy, since the expected list is given sorted; one answer then applies to every
        // asked name at once.
        QStringList asked = browser->transferConflictState()->names;
        asked.sort();
        EXPECT_EQ(asked, names);
        browser->resolveTransferConflict(useAlternativeNames);
        // The transfer is over once neither a transfer nor a question remains; the new listing
        // comes after.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !browser->transferState() && !browser->transferConflictState(); },
            patience));
        waitForListing();
    }

    // Returns a default DeviceFile after recording a failure, so a missing entry fails the test
    // without stopping it here.
    DeviceFile entry(const QString& name) const {
        for (const DeviceFile& file : browser->files()) {
            if (file.name == name) {
                return file;
            }
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }

    FreshPreferences preferences;
    std::unique_ptr<DeviceSimulatorFixture> phone;
    // Static so the bundle, runner and repository outlive each test; they are created in
    // SetUpTestSuite and deleted in TearDownTestSuite.
    static inline FakeBundle* bundle = nullptr;
    static inline ADBCommandRunner* runner = nullptr;
    static inline ADBDeviceRepository* repository = nullptr;
    RecordingStatistics statistics;
    ScriptedPhotoServices photos;
    std::unique_ptr<ConnectionViewModel> connection;
    std::unique_ptr<FileBrowserViewModel> browser;
};

} // namespace

TEST_F(BrowserOnPhone, choosesThePhoneAndWorksInAFolderWithOddNames) {
    // The folder name mixes an apostrophe, a pipe, non-Latin letters and $(id), each of which a
    // shell would treat specially if the name reached it unquoted.
    const QString oddFolder = QStringLiteral("Mum's | «Фото» $(id)");
    const QString host = phone->root() + "/" + oddFolder;
    // A subfolder named like a command option.
    ASSERT_TRUE(QDir().mkpath(host + "/-rf"));
    // A file name with a tab and a semicolon.
    QFile note(host + "/tab\there;semi.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("hello");
    note.close();

    choosePhone();
    // The phone's root on the host appears as /sdcard in the browser.
    EXPECT_EQ(browser->currentPath(), "/sdcard");
    ASSERT_TRUE(names().contains(oddFolder)) << names().join(", ").toStdString();

    browser->open(entry(oddFolder));
    waitForListing();
    EXPECT_EQ(browser->currentPath(), "/sdcard/" + oddFolder);
    EXPECT_EQ(names(), (QStringList{"-rf", "tab\there;semi.txt"}));
    // 5 is the length of "hello".
    EXPECT_EQ(entry("tab\there;semi.txt").size, 5);

    // Leading and trailing spaces, an option-like word, backticks and quotes; the new entry must
    // appear under exactly this name.
    const QString created = QStringLiteral(" --help `id` 'x' ");
    browser->beginNewFolder();
    browser->setNewFolderName(created);
    browser->createFolder();
    ASSERT_TRUE(waitForEntry(created, true));
    EXPECT_TRUE(QFileInfo(host + "/" + created).isDir());
    // Creating closes the new-folder editor.
    EXPECT_FALSE(browser->showingNewFolder());

    const QString renamed = QStringLiteral("renamed \"quote\" & * ?");
    browser->beginRename(entry(created));
    browser->setRenameName(renamed);
    browser->commitRename();
    ASSERT_TRUE(waitForEntry(renamed, true));
    EXPECT_FALSE(names().contains(created));
    EXPECT_TRUE(QFileInfo(host + "/" + renamed).isDir());

    // A plain click selects the renamed folder and a Control click adds -rf, so one delete removes
    // both.
    browser->select(entry(renamed), Qt::NoModifier);
    browser->select(entry("-rf"), Qt::ControlModifier);
    browser->deleteSelection();
    ASSERT_TRUE(waitForEntry(renamed, false));
    ASSERT_TRUE(waitForEntry("-rf", false));
    // Only the tab file is left on the host, so nothing beyond the two selected entries was
    // deleted.
    EXPECT_EQ(QDir(host).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"tab\there;semi.txt"});
    EXPECT_EQ(browser->errorMessage(), std::nullopt);
    // One statistics event per action, in order, after the connection itself.
    EXPECT_EQ(statistics.events,
              (QStringList{"device_connected method=wifi", "file_operation operation=create_folder",
                           "file_operation operation=rename", "file_operation operation=delete"}));
}

TEST_F(BrowserOnPhone, connectionFlagFollowsADroppedConnectionAndItsReturn) {
    choosePhone();
    ASSERT_TRUE(browser->isConnected());

    // A silent phone keeps adb's reconnection from getting through, as an unplugged one would.
    phone->control(QStringLiteral("silent on"));
    // With the phone silent, dropping the connection keeps adb from reconnecting, so the flag must
    // go false; turning silence off lets adb return.
    phone->control(QStringLiteral("drop"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !browser->isConnected(); }, patience));
    phone->control(QStringLiteral("silent off"));
    EXPECT_TRUE(QTest::qWaitFor([this] { return browser->isConnected(); }, patience));
    EXPECT_EQ(browser->device()->id, phone->serial()) << "the device stays attached throughout";
}

TEST_F(BrowserOnPhone, uploadsSeveralItemsUnderOtherNamesThenReplacesThem) {
    // On the phone Up holds a.txt and album/old.jpg; locally a.txt, the photo and album are
    // prepared, of which a.txt and album share names with the phone's.
    const QString phoneFolder = phone->root() + "/Up";
    write(phoneFolder + "/a.txt", "kept on the phone");
    write(phoneFolder + "/album/old.jpg", "old");
    QTemporaryDir local;
    const QString photo = QStringLiteral("Фото 'x' | y.jpg");
    write(local.filePath("a.txt"), awkwardBytes(1));
    write(local.filePath(photo), awkwardBytes(2));
    write(local.filePath("album/-n.jpg"), awkwardBytes(3));
    write(local.filePath("album/inner/z.raw"), "z");
    AnsweredPanels panels;
    // Three top-level items: two files and a folder whose contents go with it.
    for (const QString& name : {QStringLiteral("a.txt"), photo, QStringLiteral("album")}) {
        panels.itemsToUpload.append(QUrl::fromLocalFile(local.filePath(name)));
    }
    browser->setTransferPanels(&panels);

    choosePhone();
    browser->open(entry("Up"));
    waitForListing();

    browser->showUploadPanel();
    // First round: a.txt and album clash, the photo does not; with alternative names they arrive
    // as a(2).txt and album(2), and the phone's own a.txt and album are untouched.
    answerQuestionAndFinish({"a.txt", "album"}, true);
    const QMap<QString, QByteArray> sent = tree(local.path());
    QMap<QString, QByteArray> expected{
        {"a.txt", "kept on the phone"}, {"album", "<folder>"}, {"album/old.jpg", "old"}};
    // sent maps each local relative path to its bytes, so album/-n.jpg's content is expected at
    // album(2)/-n.jpg.
    expected.insert("a(2).txt", sent["a.txt"]);
    expected.insert(photo, sent[photo]);
    expected.insert("album(2)", "<folder>");
    expected.insert("album(2)/-n.jpg", sent["album/-n.jpg"]);
    expected.insert("album(2)/inner", "<folder>");
    expected.insert("album(2)/inner/z.raw", "z");
    EXPECT_EQ(tree(phoneFolder), expected);
    EXPECT_TRUE(names().contains("a(2).txt")) << names().join(", ").toStdString();

    browser->showUploadPanel();
    // Second round: the photo uploaded in the first round now clashes as well. Replacing
    // overwrites a.txt and the photo and merges into album, so old.jpg stays beside -n.jpg and
    // inner, and the (2) copies from the first round remain.
    answerQuestionAndFinish({"a.txt", "album", photo}, false);
    expected = sent;
    expected.insert("album/old.jpg", "old");
    expected.insert("a(2).txt", sent["a.txt"]);
    expected.insert("album(2)", "<folder>");
    expected.insert("album(2)/-n.jpg", sent["album/-n.jpg"]);
    expected.insert("album(2)/inner", "<folder>");
    expected.insert("album(2)/inner/z.raw", "z");
    EXPECT_EQ(tree(phoneFolder), expected) << "a replaced folder is merged into";
    // Uploading leaves the local side unchanged, and neither side keeps a temporary file.
    EXPECT_EQ(tree(local.path()), sent);
    EXPECT_EQ(leftovers(phone->root()), QStringList());
    EXPECT_EQ(leftovers(local.path()), QStringList());
    EXPECT_EQ(browser->errorMessage(), std::nullopt);
}

TEST_F(BrowserOnPhone, downloadsSeveralItemsUnderOtherNamesThenReplacesThem) {
    const QString phoneFolder = phone->root() + "/Down";
    // A name starting with a dash, with a pipe, quotes and non-Latin letters.
    const QString odd = QStringLiteral("-odd | «имя» 'q'.bin");
    write(phoneFolder + "/b.bin", awkwardBytes(4));
    write(phoneFolder + "/" + odd, awkwardBytes(5));
    write(phoneFolder + "/dir/c.txt", awkwardBytes(6));
    write(phoneFolder + "/dir/sub/d", "d");
    // Never selected, so it must not reach the computer.
    write(phoneFolder + "/not chosen", "x");
    QTemporaryDir local;
    write(local.filePath("b.bin"), "kept on the computer");
    write(local.filePath("dir/old.txt"), "old");
    AnsweredPanels panels;
    panels.downloadFolder = QUrl::fromLocalFile(local.path());
    browser->setTransferPanels(&panels);

    choosePhone();
    browser->open(entry("Down"));
    waitForListing();
    const QMap<QString, QByteArray> onPhone = tree(phoneFolder);
    // Selects b.bin with a plain click, then adds the odd file and dir with Control clicks.
    const auto selectChosen = [this, &odd] {
        browser->select(entry("b.bin"), Qt::NoModifier);
        browser->select(entry(odd), Qt::ControlModifier);
        browser->select(entry("dir"), Qt::ControlModifier);
    };

    selectChosen();
    browser->showDownloadPanel();
    // b.bin and dir clash with the local ones; odd does not. With alternative names b(2).bin and
    // dir(2) get the phone's contents, while the local b.bin and dir/old.txt stay.
    answerQuestionAndFinish({"b.bin", "dir"}, true);
    QMap<QString, QByteArray> expected{
        {"b.bin", "kept on the computer"}, {"dir", "<folder>"}, {"dir/old.txt", "old"}};
    expected.insert("b(2).bin", onPhone["b.bin"]);
    expected.insert(odd, onPhone[odd]);
    expected.insert("dir(2)", "<folder>");
    expected.insert("dir(2)/c.txt", onPhone["dir/c.txt"]);
    expected.insert("dir(2)/sub", "<folder>");
    expected.insert("dir(2)/sub/d", "d");
    EXPECT_EQ(tree(local.path()), expected);

    selectChosen();
    browser->showDownloadPanel();
    // Second round: odd now exists locally, so three names clash. Replacing overwrites b.bin and
    // odd, which gets the same bytes again, and merges into dir: old.txt stays and c.txt, sub and
    // sub/d are added; onPhone gives "<folder>" for sub.
    answerQuestionAndFinish({odd, "b.bin", "dir"}, false);
    expected.insert("b.bin", onPhone["b.bin"]);
    for (const QString& path :
         {QStringLiteral("dir/c.txt"), QStringLiteral("dir/sub"), QStringLiteral("dir/sub/d")}) {
        expected.insert(path, onPhone[path]);
    }
    EXPECT_EQ(tree(local.path()), expected) << "a replaced folder is merged into";
    // The phone's folder is unchanged, including "not chosen".
    EXPECT_EQ(tree(phoneFolder), onPhone);
    EXPECT_EQ(leftovers(phone->root()), QStringList());
    EXPECT_EQ(leftovers(local.path()), QStringList());
    EXPECT_EQ(browser->errorMessage(), std::nullopt);
}

TEST_F(BrowserOnPhone, aDownloadCutByALostPhoneWaitsAndContinuesOnceItIsBack) {
    const QString phoneFolder = phone->root() + "/Cut";
    write(phoneFolder + "/a.bin", awkwardBytes(7));
    // Six copies of the pattern, so b.bin is by far the longer of the two files.
    write(phoneFolder + "/b.bin", awkwardBytes(8).repeated(6));
    QTemporaryDir local;
    AnsweredPanels panels;
    panels.downloadFolder = QUrl::fromLocalFile(local.path());
    browser->setTransferPanels(&panels);
    choosePhone();
    browser->open(entry("Cut"));
    waitForListing();
    const QMap<QString, QByteArray> onPhone = tree(phoneFolder);

    // The rate setting, turned off again before the resume, keeps the copy going while the phone
    // is dropped.
    phone->control(QStringLiteral("rate 400000"));
    browser->select(entry("a.bin"), Qt::NoModifier);
    browser->select(entry("b.bin"), Qt::ControlModifier);
    browser->showDownloadPanel();
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const auto& state = browser->transferState();
            // Waits until the transfer reports item 2 of the two selected and more than 0.3
            // completed, so the drop comes mid-copy.
            return state && state->currentItemIndex == 2 && state->fractionCompleted > 0.3;
        },
        patience));
    // Unplugged: adb cannot get back in until the phone answers again.
    phone->control(QStringLiteral("silent on"));
    // Silence then a drop, as in the connection test: adb cannot reconnect, so the transfer must
    // switch to waiting.
    phone->control(QStringLiteral("drop"));
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return browser->transferState() && browser->transferState()->isWaitingForConnection;
        },
        patience));
    // The cut file is not at its final name, and no temporary copy is left in the folder.
    EXPECT_FALSE(QFileInfo::exists(local.filePath("b.bin"))) << "nothing half-written";
    EXPECT_EQ(leftovers(local.path()), QStringList());
    // Resuming while the phone is still away does not start copying; the transfer keeps waiting.
    browser->resumeTransfer();
    EXPECT_TRUE(browser->transferState()->isWaitingForConnection) << "Continue waits for the phone";

    phone->control(QStringLiteral("rate off"));
    phone->control(QStringLiteral("silent off"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return browser->isConnected(); }, patience));
    // Once the browser sees the phone again, resuming finishes the transfer, and the local tree
    // must equal the phone's folder byte for byte.
    browser->resumeTransfer();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !browser->transferState(); }, patience));
    EXPECT_EQ(browser->errorMessage(), std::nullopt);
    EXPECT_EQ(tree(local.path()), onPhone);
    EXPECT_EQ(leftovers(phone->root()), QStringList());
}

TEST_F(BrowserOnPhone, aCancelledTransferKeepsThePreviousFilesAndLeavesNothingBehind) {
    const QString phoneFolder = phone->root() + "/Keep";
    // Six copies of the pattern, so the copy is still arriving when it is cancelled.
    const QByteArray big = awkwardBytes(9).repeated(6);
    write(phoneFolder + "/down.bin", big);
    write(phoneFolder + "/up.bin", "previous on the phone");
    QTemporaryDir local;
    write(local.filePath("down.bin"), "previous on the computer");
    write(local.filePath("source/up.bin"), big);
    AnsweredPanels panels;
    panels.downloadFolder = QUrl::fromLocalFile(local.path());
    panels.itemsToUpload = {QUrl::fromLocalFile(local.filePath("source/up.bin"))};
    browser->setTransferPanels(&panels);
    choosePhone();
    browser->open(entry("Keep"));
    waitForListing();
    // The rate setting stays on for both transfers below.
    phone->control(QStringLiteral("rate 200000"));

    // Cancelled once the copy has begun arriving under its temporary name.
    const auto replaceThenCancelMidway = [this](const QString& arrivingIn) {
        // Answers the question with replace, waits for a temporary file in the destination,
        // cancels, then waits for the transfer to end and the folder to be listed again.
        ASSERT_TRUE(
            QTest::qWaitFor([this] { return bool(browser->transferConflictState()); }, patience));
        browser->resolveTransferConflict(false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !leftovers(arrivingIn).isEmpty(); }, patience));
        ASSERT_TRUE(browser->transferState());
        browser->cancelTransfer();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !browser->transferState(); }, patience));
        waitForListing();
    };
    {
        SCOPED_TRACE("download");
        browser->select(entry("down.bin"), Qt::NoModifier);
        browser->showDownloadPanel();
        // The download goes to the local folder, where down.bin already exists.
        replaceThenCancelMidway(local.path());
    }
    {
        SCOPED_TRACE("upload");
        // The upload sends source/up.bin into Keep, the folder being shown, where up.bin already
        // exists.
        browser->showUploadPanel();
        replaceThenCancelMidway(phoneFolder);
    }
    // Both old files survive: a cancelled replacement never reaches the existing file, and no
    // temporary file stays on either side.
    EXPECT_EQ(tree(local.path())["down.bin"], "previous on the computer");
    EXPECT_EQ(tree(phoneFolder)["up.bin"], "previous on the phone");
    EXPECT_EQ(leftovers(phone->root()), QStringList());
    EXPECT_EQ(leftovers(local.path()), QStringList());
    EXPECT_EQ(browser->errorMessage(), std::nullopt);
}

TEST_F(BrowserOnPhone, searchesAndOpensTypedFoldersWithHostileNames) {
    const QString oddFolder = QStringLiteral("Mum's «Фото» $(id)");
    const QString host = phone->root() + "/DCIM/" + oddFolder;
    ASSERT_TRUE(QDir().mkpath(host + "/-rf *"));
    // File names carrying a command substitution, a semicolon, rm -rf and quotes, inside a folder
    // named -rf * under the odd folder.
    for (const QString& name : {QStringLiteral("a'$(touch x)'; rm -rf .jpg"),
                                QStringLiteral("-rf * 'photo'.jpg"), QStringLiteral("plain.jpg")}) {
        QFile file(host + "/-rf */" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("12345");
    }
    choosePhone();
    // The search text itself holds quotes, $( and a semicolon; only the one file whose name
    // contains it matches.
    browser->setSearchText("'$(touch x)'; rm");
    ASSERT_TRUE(QTest::qWaitFor([this] { return browser->isSearchFinished(); }, patience));
    EXPECT_EQ(names(), QStringList{"a'$(touch x)'; rm -rf .jpg"});
    // The found entry's path runs through both odd folders.
    EXPECT_EQ(entry("a'$(touch x)'; rm -rf .jpg").path,
              "/sdcard/DCIM/" + oddFolder + "/-rf */a'$(touch x)'; rm -rf .jpg");
    // No file x appeared at the phone's root, so the $(touch x) in the name never ran.
    EXPECT_FALSE(QFileInfo::exists(phone->root() + "/x"));

    // Matches two entries: the folder -rf * and the file -rf * 'photo'.jpg; the other file has -rf
    // followed by .jpg.
    browser->setSearchText("-rf *");
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return browser->isSearchFinished() && names().size() == 2; }, patience))
        << names().join(", ").toStdString();
    browser->select(entry("-rf * 'photo'.jpg"), Qt::NoModifier);
    browser->deleteSelection();
    ASSERT_TRUE(waitForEntry("-rf * 'photo'.jpg", false));
    // Only the chosen file went; the * in its name was not expanded to the other files.
    EXPECT_EQ(QDir(host + "/-rf *").entryList(QDir::Files),
              (QStringList{"a'$(touch x)'; rm -rf .jpg", "plain.jpg"}));
    // Deleting from search results keeps the search on; cancelling it returns to the listing of
    // /sdcard.
    EXPECT_TRUE(browser->isSearchActive());
    browser->cancelSearch();
    waitForListing();
    EXPECT_EQ(browser->currentPath(), "/sdcard");

    // A double slash, a .. step and a trailing slash normalise to the -rf * folder.
    browser->goToPath("/sdcard/DCIM/" + oddFolder + "//-rf */../-rf */");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !browser->isCheckingPath(); }, patience));
    waitForListing();
    EXPECT_EQ(browser->currentPath(), "/sdcard/DCIM/" + oddFolder + "/-rf *");
    EXPECT_EQ(names(), (QStringList{"a'$(touch x)'; rm -rf .jpg", "plain.jpg"}));

    // A relative name is taken from the current folder; plain.jpg is a file there, so it is
    // refused as not a folder.
    browser->goToPath("plain.jpg");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !browser->isCheckingPath(); }, patience));
    ASSERT_TRUE(browser->pathEntryProblem());
    EXPECT_EQ(browser->pathEntryProblem()->reason, PathEntryProblem::Reason::notAFolder);
    // A missing name holding $(id) is reported as missing.
    browser->goToPath("/sdcard/DCIM/" + oddFolder + "/missing $(id)");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !browser->isCheckingPath(); }, patience));
    ASSERT_TRUE(browser->pathEntryProblem());
    EXPECT_EQ(browser->pathEntryProblem()->reason, PathEntryProblem::Reason::missing);
    // Neither refusal moved the browser or raised a general error.
    EXPECT_EQ(browser->currentPath(), "/sdcard/DCIM/" + oddFolder + "/-rf *");
    EXPECT_EQ(browser->errorMessage(), std::nullopt);
}
