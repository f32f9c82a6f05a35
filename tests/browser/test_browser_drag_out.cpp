// Dragging items out of the browser window to a file manager under X11, as a person would:
// the real window and view model over the simulated phone, the pointer driven by xdotool, and
// a drop target of our own that speaks X Direct Save. Runs under its own Xvfb (see
// CMakeLists.txt). Also the rules for the destination a drop target names.
#include "DirectSaveTarget.h"
#include "FakeBundle.h"
#include "LocalTestFiles.h"
#include "PhonePerSuiteTest.h"
#include "QmlViewHarness.h"
#include "RecordingStatistics.h"
#include "ScriptedPhotoServices.h"
#include "adb/ADBCommandRunner.h"
#include "adb/ADBExecutableResolver.h"
#include "browser/FileBrowserViewModel.h"
#include "device/repository/ADBDeviceRepository.h"
#include "interface/AppLanguageManager.h"
#include "platform/DirectSaveDrag.h"
#include "platform/FreshPreferences.h"

#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)

namespace {

// Both the phone simulator and the bundle's adb use this binary; SetUpTestSuite fails its
// assertion when the file cannot be opened for reading.
const QString systemADB = QStringLiteral("/usr/lib/android-sdk/platform-tools/adb");
// Milliseconds, 60 s, bounding each wait on the phone, the listing, the transfer and the drag.
constexpr int patience = 60000;
// The browser on the left of the screen, the file manager on the right.
const QRect targetGeometry(1150, 100, 500, 500);

// The window spans x 0 to 1100, so it ends left of the target's x of 1150, and the pointer has to
// leave the browser to reach the target.
const QByteArray document = R"(
import QtQuick
import QtQuick.Window
import Pavrel.Interface
import Pavrel.Browser

Window {
    id: window
    required property var viewModel
    x: 0
    y: 0
    width: 1100
    height: 700
    color: Theme.palette.windowBackground
    FileBrowserView {
        anchors.fill: parent
        viewModel: window.viewModel
    }
}
)";

// One row of the destination table: `reason` is printed when the row fails.
struct DestinationCase {
    const char* reason;
    // Raw bytes as a drop target would store them, so a row can carry NUL bytes that a QString
    // built from C strings would lose.
    QByteArray property;
    // Relative to the writable folder; empty when the destination is refused.
    QString expected;
};

// Each row feeds its raw property to DirectSaveDrag::localDestination; a row with a non-empty
// expected path must get that path under root, cleaned, and every other row must get nullopt.
TEST(DirectSaveDestination, acceptsOnlyAFileOfThisComputerInAWritableFolder) {
    QTemporaryDir root;
    // A real Cyrillic folder, so the percent-encoded UTF-8 row and the dot-dot row have somewhere
    // to land.
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("Фото")));
    ASSERT_TRUE(QDir(root.path()).mkpath(QStringLiteral("locked")));
    // Owner read and execute only, with no write bit, for the unwritable-folder row added below.
    QFile(root.filePath(QStringLiteral("locked")))
        .setPermissions(QFile::ReadOwner | QFile::ExeOwner);
    // A regular file where a folder is expected, for the "a file for a folder" row.
    writeFile(root.filePath(QStringLiteral("plain.txt")), "x");
    // The encoded file URL of root; each row appends "/name" to it to build a URI.
    const QByteArray base = QUrl::fromLocalFile(root.path()).toEncoded();
    const QByteArray host = QSysInfo::machineHostName().toUtf8();
    const QByteArray absolutePath = root.path().toUtf8();
    QList<DestinationCase> cases{
        {"a plain URI", base + "/a.jpg", "a.jpg"},
        {"libfm's trailing NUL", base + "/a.jpg" + QByteArray(1, '\0'), "a.jpg"},
        {"a percent-encoded name", base + "/%D0%A4%D0%BE%D1%82%D0%BE/%D0%B0%201.jpg",
         QStringLiteral("Фото/а 1.jpg")},
        {"localhost", "file://localhost" + absolutePath + "/a.jpg", "a.jpg"},
        {"this computer's name", "file://" + host + absolutePath + "/a.jpg", "a.jpg"},
        {"dots that stay inside", base + "/%D0%A4%D0%BE%D1%82%D0%BE/../b.jpg", "b.jpg"},
        {"the bare name before the drop", "a.jpg", {}},
        {"nothing", {}, {}},
        {"another computer", "file://elsewhere.example" + absolutePath + "/a.jpg", {}},
        {"another scheme", "smb://server/share/a.jpg", {}},
        {"a folder of its own", base + "/", {}},
        {"a missing folder", base + "/missing/a.jpg", {}},
        {"a file for a folder", base + "/plain.txt/a.jpg", {}},
        {"a NUL inside", base + "/a" + QByteArray(1, '\0') + ".jpg", {}},
        {"a relative path", "file:a.jpg", {}},
        {"dot dot as the name", base + "/..", {}},
    };
    // Root writes anywhere.
    if (!QFileInfo(root.filePath(QStringLiteral("locked"))).isWritable()) {
        // Added only when the system really refuses writing there, since the row could not fail
        // otherwise.
        cases.append({"a folder that cannot be written", base + "/locked/a.jpg", {}});
    }
    for (const DestinationCase& item : cases) {
        const std::optional<QString> destination = DirectSaveDrag::localDestination(item.property);
        if (item.expected.isEmpty()) {
            EXPECT_EQ(destination, std::nullopt) << item.reason;
        } else {
            // The comparison uses cleanPath, so "Фото/../b.jpg" is expected as root/b.jpg rather
            // than with the dots left in.
            EXPECT_EQ(destination, QDir::cleanPath(root.filePath(item.expected))) << item.reason;
        }
    }
}

// Presses on `from`, moves in steps to `to`, stays there until `hovering` has been looked at,
// then releases: the drag runs in the window's event loop meanwhile.
class PointerDrag {
public:
    // The thread starts in the constructor, so the pointer begins moving at once; the moves run
    // off the main thread because the main thread is held by the drag's event loop until the drop.
    PointerDrag(QPoint from, QPoint to, std::function<bool()> targetSawDrag)
        : thread_([=, this] { run(from, to, targetSawDrag); }) {}
    // Setting lookedAtHover lets run's wait end at once, so a test that never looked still
    // releases the button; join then waits for the rest of run, including the mouseup.
    ~PointerDrag() {
        lookedAtHover = true;
        thread_.join();
    }

    // Shared across threads: the worker sets hovering and released, and the main thread sets
    // lookedAtHover from the lookout timer or the destructor.
    std::atomic<bool> hovering = false;
    std::atomic<bool> lookedAtHover = false;
    std::atomic<bool> released = false;

private:
    // QProcess::execute blocks until xdotool exits, so each move has happened before the next
    // pause; the exit code is ignored.
    static void xdotool(const QStringList& arguments) {
        QProcess::execute(QStringLiteral("xdotool"), arguments);
    }
    static void pause(int milliseconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    void run(QPoint from, QPoint to, const std::function<bool()>& targetSawDrag) {
        xdotool({"mousemove", QString::number(from.x()), QString::number(from.y())});
        pause(200);
        xdotool({"mousedown", "1"});
        pause(200);
        // 40 moves 25 ms apart take about a second; step 20 of 40 puts the pointer halfway from
        // `from` to `to`.
        constexpr int steps = 40;
        for (int step = 1; step <= steps; ++step) {
            const QPoint point = from + (to - from) * step / steps;
            xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())});
            pause(25);
        }
        // Up to 100 nudges 50 ms apart, about 5 s, until the target has had a position; wiggle 0
        // moves 3 px right and wiggle 1 moves 3 px left, so each pair returns the pointer to `to`.
        for (int wiggle = 0; wiggle < 100 && !targetSawDrag(); ++wiggle) {
            xdotool({"mousemove_relative", "--", wiggle % 2 ? "-3" : "3", "0"});
            pause(50);
        }
        // A file manager asks for text/uri-list about 0.7 s into a hover: stay longer.
        pause(1000);
        // Tells the lookout timer in dragOnto that the pointer has lingered over the target and
        // the snapshot may be taken.
        hovering = true;
        // At most 200 × 50 ms, 10 s, for the snapshot; after that the button is released anyway.
        for (int wait = 0; wait < 200 && !lookedAtHover; ++wait) {
            pause(50);
        }
        xdotool({"mouseup", "1"});
        // Set only after mouseup has returned, so the main thread's wait cannot end before the
        // drop is sent.
        released = true;
    }

    // Declared after the three atomics, so they are initialized before the thread that reads them
    // is started in the constructor.
    std::thread thread_;
};

// Whether a window has been told of the pointer at a point of the screen.
class PointerSeen : public QObject {
public:
    // The filter sees the window's events before the window handles them.
    PointerSeen(QWindow* window, QPoint point) : point_(point) { window->installEventFilter(this); }

    bool seen = false;

protected:
    // Only MouseMove and Enter events are examined; both are single-point events, which is what
    // makes the cast valid. Returning the base result lets each event reach the window as usual.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove || event->type() == QEvent::Enter) {
            const auto* pointer = static_cast<QSinglePointEvent*>(event);
            // The match must be exact in whole screen pixels; once true, `seen` stays true.
            seen = seen || pointer->globalPosition().toPoint() == point_;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPoint point_;
};

// One phone simulator and one set of ADB objects per suite; each test gets fresh preferences, its
// own view model, QML window and computer folder.
class DragOut : public PhonePerSuiteTest {
protected:
    // The bundle gets a copy of the adb binary so that ADBExecutableResolver finds it there, and
    // the runner and repository are built over that bundle.
    static void SetUpTestSuite() {
        DeviceSimulatorFixture::Options options;
        options.adbPath = systemADB;
        startPhone(options);
        // Raw pointers owned by the suite; TearDownTestSuite deletes them in reverse order because
        // the repository holds a reference to the runner.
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
        PhonePerSuiteTest::TearDownTestSuite();
    }

    // Each test works in a folder named after itself, so tests sharing the suite's phone never see
    // each other's files.
    void SetUp() override {
        PhonePerSuiteTest::SetUp();
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under X11: see CMakeLists.txt";
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        ASSERT_TRUE(QDir(phone->root()).mkpath(folderName()));
        writeFile(phone->root() + "/" + folderName() + "/notes.bin", noiseBytes(700'000));
        // 90'001 bytes, so this photo's size is not a round number.
        writeFile(phone->root() + "/" + folderName() + "/Фото 1.jpg", noiseBytes(90'001));
        writeFile(phone->root() + "/" + folderName() + "/left.txt", "stays");
        // Its name looks like a URI while it is still the name offered.
        writeFile(phone->root() + "/" + folderName() + "/file:early.txt", noiseBytes(5'000));
        browser = std::make_unique<FileBrowserViewModel>(
            FileBrowserViewModel::Services{*repository, statistics, photos, photos, photos});
        ASSERT_TRUE(views.loadDocument(
            document, {{"viewModel", QVariant::fromValue(static_cast<QObject*>(browser.get()))}}));
        // The first listing waits for the sidebar, the card and the favourites.
        QSignalSpy firstListing(browser->fileList(), &QAbstractItemModel::modelReset);
        browser->openDevice({phone->serial(), "Simulated Phone", AndroidDevice::State::connected,
                             ConnectionMethod::wifi});
        // Ends on the first model reset or on an error; waitForListing then asserts that no error
        // is set.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !firstListing.isEmpty() || browser->errorMessage(); }, patience));
        waitForListing();
        // Opens the test's own folder and waits until the view model reports it as the current
        // path.
        browser->openLocation("/sdcard/" + folderName());
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return browser->currentPath() == "/sdcard/" + folderName(); }, patience));
        waitForListing();
    }

    void TearDown() override {
        // Whatever a failed test left running ends with the view model.
        ASSERT_TRUE(QTest::qWaitFor([this] { return !browser->transferState(); }, patience));
    }

    // The running test's name, read as Latin-1, is used as the name of its folder on the phone.
    static QString folderName() {
        return QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    // Loading and sorting must both have stopped, and the layout must have settled, so the rows
    // have their final positions on screen.
    void waitForListing() {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !browser->isLoading() && !browser->isSorting(); }, patience));
        ASSERT_EQ(browser->errorMessage(), std::nullopt);
        ASSERT_TRUE(views.waitForLayout());
    }

    // Matches the visible text of the items named "fileRowName"; returns nullptr after recording a
    // failure, so callers must check the result.
    QQuickItem* row(const QString& name) const {
        for (QQuickItem* item : views.findAll("fileRowName")) {
            if (item->property("text").toString() == name) {
                return item;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }

    QPoint onScreen(QQuickItem* item) const {
        // 10 px in from the row's left edge at half its height, in screen coordinates, which is
        // what xdotool expects.
        return item->mapToGlobal(QPointF(10, item->height() / 2)).toPoint();
    }

    // Returns a default DeviceFile after recording a failure, so a missing name fails the test
    // without stopping it.
    DeviceFile entry(const QString& name) const {
        for (const DeviceFile& file : browser->files()) {
            if (file.name == name) {
                return file;
            }
        }
        ADD_FAILURE() << "no entry " << name.toStdString();
        return {};
    }

    // What the computer's folder and the view model looked like while the pointer hovered
    // over the target, before the drop.
    struct Hover {
        QStringList folderEntries;
        bool transferring = false;
        // Set once the snapshot was taken; it stays false when the row was missing or the pointer
        // never hovered.
        bool asked = false;
    };

    // Drags the row `name` onto the target and waits until the target has finished the drop.
    Hover dragOnto(const QString& name, DirectSaveTarget& target, const QString& folder) {
        // Returning early leaves `asked` false, so callers that assert it fail.
        Hover hover;
        QQuickItem* source = row(name);
        if (!source) {
            return hover;
        }
        // The target's record has positions > 0 once the target has received a position from the
        // drag, which ends the wiggling.
        PointerDrag pointer(onScreen(source), targetGeometry.center(),
                            [&target] { return target.record().positions > 0; });
        // Runs inside the drag's own event loop.
        QTimer lookout;
        // Takes the snapshot once, on the first tick after hovering; setting lookedAtHover then
        // lets the worker release the button.
        QObject::connect(&lookout, &QTimer::timeout, [&] {
            if (pointer.hovering && !pointer.lookedAtHover) {
                hover.folderEntries = entryNames(folder);
                hover.transferring = browser->transferState().has_value() ||
                                     browser->transferConflictState().has_value();
                hover.asked = true;
                pointer.lookedAtHover = true;
            }
        });
        // Ticks every 20 ms, fast enough to catch the hover well within the worker's 10 s wait.
        lookout.start(20);
        const bool finished =
            QTest::qWaitFor([&] { return pointer.released && target.record().finished; }, patience);
        const DirectSaveTarget::Record record = target.record();
        // On timeout this prints how far the drag got: release, number of positions and the types
        // offered.
        EXPECT_TRUE(finished) << "released " << pointer.released << ", positions "
                              << record.positions << ", types "
                              << record.offeredTypes.join(' ').toStdString();
        // Destroying `pointer` here joins its thread, so the button is up before the next step of
        // the test.
        return hover;
    }

    // Moves the pointer onto the row, clicks once the window has seen it there, and waits
    // until the click has selected the row.
    bool clickRow(const QString& name) {
        // Returns false after recording a failure when the row is missing.
        QQuickItem* item = row(name);
        if (!item) {
            return false;
        }
        const QPoint point = onScreen(item);
        // Clicking before the window has registered the pointer at this exact point could send the
        // click somewhere other than this row.
        PointerSeen seen(views.window(), point);
        QProcess::execute("xdotool",
                          {"mousemove", QString::number(point.x()), QString::number(point.y())});
        if (!QTest::qWaitFor([&] { return seen.seen; }, patience)) {
            ADD_FAILURE() << "the window never saw the pointer at the row " << name.toStdString();
            return false;
        }
        QProcess::execute("xdotool", {"click", "1"});
        // True only if the selection is exactly this one row within 5 s.
        return QTest::qWaitFor(
            [&] { return browser->selectedFileIDs() == QSet<QString>{entry(name).path}; }, 5000);
    }

    void waitForTransferEnd() {
        // Waits first for a transfer or an error to appear; waiting only for no transfer would
        // pass before the copy had started.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return browser->transferState() || browser->errorMessage(); }, patience));
        ASSERT_TRUE(QTest::qWaitFor([this] { return !browser->transferState(); }, patience));
        ASSERT_EQ(browser->errorMessage(), std::nullopt) << browser->errorMessage()->toStdString();
    }

    QString phoneFile(const QString& name) const {
        return phone->root() + "/" + folderName() + "/" + name;
    }

    // Shared by every test of the suite and created in SetUpTestSuite.
    static inline FakeBundle* bundle = nullptr;
    static inline ADBCommandRunner* runner = nullptr;
    static inline ADBDeviceRepository* repository = nullptr;
    // Each test starts from fresh preferences.
    FreshPreferences preferences;
    RecordingStatistics statistics;
    ScriptedPhotoServices photos;
    std::unique_ptr<FileBrowserViewModel> browser;
    QmlViewHarness views;
    // The computer's folder that the drop target writes into; it is empty at the start of each
    // test.
    QTemporaryDir computer;
};

TEST_F(DragOut, oneItemIsCopiedIntoTheFileTheTargetNamesOnlyAfterTheDrop) {
    // The target covers targetGeometry and names a file in the computer folder.
    DirectSaveTarget target({targetGeometry, computer.path()});
    std::string error;
    ASSERT_TRUE(target.start(error)) << error;

    const Hover hover = dragOnto("notes.bin", target, computer.path());
    const DirectSaveTarget::Record record = target.record();
    EXPECT_EQ(record.offeredTypes, QStringList{"XdndDirectSave0"})
        << "file managers skip XDS when anything else is offered beside it";
    EXPECT_EQ(record.offeredName, "notes.bin");
    // An "S" answer from the target for the drop.
    EXPECT_EQ(record.answer, "S");
    EXPECT_EQ(record.propertyAfterAnswer, QByteArray()) << "the property stays on the window";
    ASSERT_TRUE(hover.asked);
    // Nothing may appear in the folder while the pointer still hovers, so a copy made before the
    // drop fails here.
    EXPECT_EQ(hover.folderEntries, QStringList());
    EXPECT_FALSE(hover.transferring) << "the copy started before the drop";

    waitForTransferEnd();
    EXPECT_EQ(entryNames(computer.path()), QStringList{"notes.bin"});
    // The copy must match the file on the phone byte for byte.
    EXPECT_EQ(readFile(computer.filePath("notes.bin")), readFile(phoneFile("notes.bin")));
    // The dragged row ends up as the only selected row.
    EXPECT_EQ(browser->selectedFileIDs(), QSet<QString>{entry("notes.bin").path});

    // The window takes clicks again after the drag, a moment after the drop: no event found
    // tells when.
    QQuickItem* other = row("left.txt");
    ASSERT_TRUE(other);
    const QPoint point = onScreen(other);
    QProcess::execute("xdotool",
                      {"mousemove", QString::number(point.x()), QString::number(point.y())});
    // Gives the window 300 ms after the move before clicking, for the reason given in the comment
    // above.
    QTest::qWait(300);
    QProcess::execute("xdotool", {"click", "1"});
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return browser->selectedFileIDs() == QSet<QString>{entry("left.txt").path}; }, 5000));
}

TEST_F(DragOut, aDraggedSelectionArrivesBesideTheNamedFileEvenWhenAskedEarly) {
    // Both files are selected, and the drag below starts from the second one, so the whole
    // selection goes along.
    browser->select(entry("file:early.txt"), Qt::NoModifier);
    browser->select(entry("Фото 1.jpg"), Qt::ControlModifier);
    DirectSaveTarget target({targetGeometry, computer.path(), true});
    std::string error;
    ASSERT_TRUE(target.start(error)) << error;

    const Hover hover = dragOnto("Фото 1.jpg", target, computer.path());
    const DirectSaveTarget::Record record = target.record();
    // The ask during the hover must get "E", and the drop must still get "S" afterwards.
    EXPECT_EQ(record.earlyAnswer, "E") << "an ask before the drop must not spoil the drop";
    EXPECT_EQ(record.answer, "S");
    ASSERT_TRUE(hover.asked);
    EXPECT_EQ(hover.folderEntries, QStringList());
    EXPECT_FALSE(hover.transferring);

    waitForTransferEnd();
    // The name offered is "file:early.txt", even though the drag started on the photo's row.
    EXPECT_EQ(record.offeredName, "file:early.txt");
    // Both selected files land side by side in the target's folder.
    EXPECT_EQ(entryNames(computer.path()), (QStringList{"file:early.txt", "Фото 1.jpg"}));
    for (const QString& name : {QStringLiteral("file:early.txt"), QStringLiteral("Фото 1.jpg")}) {
        EXPECT_EQ(readFile(computer.filePath(name)), readFile(phoneFile(name)))
            << name.toStdString();
    }
}

TEST_F(DragOut, aDestinationThatCannotBeUsedFailsTheDropAndCopiesNothing) {
    // A folder that was never created, used as the destination.
    const QString missing = computer.filePath("missing");
    DirectSaveTarget target({targetGeometry, missing});
    std::string error;
    ASSERT_TRUE(target.start(error)) << error;

    dragOnto("notes.bin", target, computer.path());
    // The target answers "F" because it cannot write into the missing folder.
    EXPECT_EQ(target.record().answer, "F");
    // A click after the drop is taken once the drop has been dealt with.
    ASSERT_TRUE(clickRow("left.txt"));
    // No transfer may run, no error may show, and the computer's folder stays empty.
    EXPECT_FALSE(browser->transferState());
    EXPECT_EQ(browser->errorMessage(), std::nullopt);
    EXPECT_EQ(entryNames(computer.path()), QStringList());
}

} // namespace
