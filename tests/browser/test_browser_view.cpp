// The browser window over its view model and a scripted phone, driven by clicks and keys as
// a person would: rows and their click rules, sorting headers, the toolbar's enabling, the
// path bar, the sidebar, new folder, rename and delete through their alerts, the keyboard,
// the inspector and the interface scale, with screenshots in both languages and themes.
#include "DiagnosticLogWatch.h"
#include "EventLoop.h"
#include "QmlViewHarness.h"
#include "RecordingStatistics.h"
#include "ScriptedDeviceRepository.h"
#include "ScriptedPhotoServices.h"
#include "async/ManualClock.h"
#include "browser/BrowserInterfaceScale.h"
#include "browser/FileBrowserViewModel.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

// Q_IMPORT_QML_PLUGIN links the statically built plugins and registers their modules, so the
// Pavrel imports in the document below resolve.
Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)

namespace {

// Loaded by show(), which fills the window's required viewModel property from its initial
// properties. The fixed 1120×720 size gives every test and screenshot the same layout.
const QByteArray document = R"(
import QtQuick
import QtQuick.Window
import Pavrel.Interface
import Pavrel.Browser

Window {
    id: window
    required property var viewModel
    width: 1120
    height: 720
    color: Theme.palette.windowBackground
    FileBrowserView {
        anchors.fill: parent
        viewModel: window.viewModel
    }
}
)";

// The one connected USB phone, attached in the constructor and opened by show().
const AndroidDevice phone{"R58M123", "Pixel 7", AndroidDevice::State::connected,
                          ConnectionMethod::usb};

// Fields not passed here keep their TransferOutcome defaults.
TransferOutcome outcomeOf(qsizetype copied, qsizetype alreadyThere,
                          QList<NotCopiedItem> notCopied = {}, qsizetype verified = 0) {
    TransferOutcome outcome;
    outcome.copied = copied;
    outcome.alreadyThere = alreadyThere;
    outcome.notCopied = std::move(notCopied);
    outcome.verified = verified;
    return outcome;
}

class BrowserWindow : public testing::Test {
protected:
    // Each test starts in English with one phone and a fixed listing: three folders and four files
    // in /sdcard, and one file in DCIM. archive.zip has no size, and the other files' dates step
    // back from noon.
    BrowserWindow() {
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        repository_.attached = {phone};
        repository_.info = {"Pixel 7", "14", 64, false, 51'200'000'000, 128'000'000'000};
        repository_.addFolder("/sdcard", "DCIM");
        repository_.addFolder("/sdcard", "Download");
        repository_.addFolder("/sdcard", "Documents");
        const QDateTime noon(QDate(2024, 5, 14), QTime(12, 30));
        repository_.addFile("/sdcard", "holiday.jpg", 3'842'100, noon);
        repository_.addFile("/sdcard", "presentation.pdf", 12'481'200, noon.addDays(-3));
        repository_.addFile("/sdcard", "voice-note.m4a", 948'210, noon.addDays(-9));
        repository_.addFile("/sdcard", "archive.zip", std::nullopt);
        repository_.addFile("/sdcard/DCIM", "IMG_0001.jpg", 2'000'000, noon);
    }

    // Passes the view model as a QObject* so QML can hold it, then opens the phone and waits.
    // Tests call this before any click. The fatal ASSERT only returns from this helper.
    void show() {
        ASSERT_TRUE(views_.loadDocument(
            document, {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&viewModel_))}}));
        viewModel_.openDevice(phone);
        settle();
    }
    // Hands the view model's sorting flag to the shared settle helper, then waits for layout, so
    // the item positions read next are current.
    void settle() {
        ::settle([this] { return viewModel_.isSorting(); });
        views_.waitForLayout();
    }
    // Name items are sorted by their scene y, so the list follows the screen from top to bottom
    // whatever order findAll returns them in.
    QStringList rowNames() const {
        QList<QQuickItem*> names = views_.findAll("fileRowName");
        std::sort(names.begin(), names.end(), [](QQuickItem* a, QQuickItem* b) {
            return a->mapToScene({0, 0}).y() < b->mapToScene({0, 0}).y();
        });
        QStringList texts;
        for (QQuickItem* item : names)
            texts.append(item->property("text").toString());
        return texts;
    }
    // Returns the first row whose text equals name; with none it records a non-fatal failure and
    // returns nullptr.
    QQuickItem* row(const QString& name) const {
        for (QQuickItem* item : views_.findAll("fileRowName")) {
            if (item->property("text").toString() == name)
                return item;
        }
        ADD_FAILURE() << "no row " << name.toStdString();
        return nullptr;
    }
    QStringList selected() const {
        QStringList names;
        for (const DeviceFile& file : viewModel_.selectedFiles())
            names.append(file.name);
        return names;
    }
    void click(const QString& name, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        views_.clickItem(row(name), modifiers);
        settle();
    }

    // The view model is built from references to the members above it. Members are built in
    // declaration order and destroyed in reverse, so these exist first, and views_, declared last,
    // is destroyed before the view model it shows.
    FreshPreferences preferences_;
    ScriptedDeviceRepository repository_;
    ScriptedPhotoServices photos_;
    RecordingStatistics statistics_;
    ManualClock clock_;
    DiagnosticLogWatch log_;
    FavoriteLocationsStore favorites_;
    FileBrowserViewModel viewModel_{
        {repository_, statistics_, photos_, photos_, photos_, favorites_, clock_}};
    QmlViewHarness views_;
};

TEST_F(BrowserWindow, showsFoldersFirstAndSortsByTheClickedHeader) {
    show();
    // Folders come first, then files, each group by name.
    EXPECT_EQ(rowNames(), QStringList({"DCIM", "Documents", "Download", "archive.zip",
                                       "holiday.jpg", "presentation.pdf", "voice-note.m4a"}));
    EXPECT_EQ(views_.text("pathBarSummary"), "7 items");
    views_.saveScreenshots("browser", "listing");

    // Ascending size puts archive.zip, which has no size, first, then 948,210, 3,842,100 and
    // 12,481,200 bytes.
    views_.click("sortBySize");
    settle();
    EXPECT_EQ(rowNames().mid(3),
              QStringList({"archive.zip", "voice-note.m4a", "holiday.jpg", "presentation.pdf"}));
    // A second click reverses the files but keeps the three folders on top, so the largest file
    // lands at index 3.
    views_.click("sortBySize");
    settle();
    EXPECT_EQ(rowNames().first(), "DCIM");
    EXPECT_EQ(rowNames().at(3), "presentation.pdf");
}

TEST_F(BrowserWindow, clickRulesSelectExtendToggleAndNarrowOnRelease) {
    show();
    click("holiday.jpg");
    EXPECT_EQ(selected(), QStringList({"holiday.jpg"}));
    EXPECT_EQ(views_.text("pathBarSummary"), "Selected: 1");
    // Shift extends from holiday.jpg to voice-note.m4a in screen order, taking presentation.pdf
    // between them.
    click("voice-note.m4a", Qt::ShiftModifier);
    EXPECT_EQ(selected(), QStringList({"holiday.jpg", "presentation.pdf", "voice-note.m4a"}));
    // Control toggles one row out of the selection.
    click("presentation.pdf", Qt::ControlModifier);
    EXPECT_EQ(selected(), QStringList({"holiday.jpg", "voice-note.m4a"}));
    // A plain click inside a multiple selection narrows it to that row when released.
    click("holiday.jpg");
    EXPECT_EQ(selected(), QStringList({"holiday.jpg"}));
}

TEST_F(BrowserWindow, toolbarEnablesActionsBySelection) {
    show();
    // Dereferences find() unchecked, so every name passed here must exist in the window.
    const auto enabled = [&](const char* name) { return views_.find(name)->isEnabled(); };
    // At /sdcard with nothing selected, Back and every selection action are off.
    EXPECT_FALSE(enabled("backButton"));
    EXPECT_FALSE(enabled("downloadButton"));
    EXPECT_FALSE(enabled("renameButton"));
    EXPECT_FALSE(enabled("deleteButton"));
    click("holiday.jpg");
    click("archive.zip", Qt::ControlModifier);
    EXPECT_TRUE(enabled("downloadButton"));
    // With two rows selected, download and delete work on both, but rename stays off.
    EXPECT_FALSE(enabled("renameButton"));
    EXPECT_TRUE(enabled("deleteButton"));
}

TEST_F(BrowserWindow, doubleClickEntersAFolderAndBackspaceGoesUp) {
    show();
    views_.doubleClickItem(row("DCIM"));
    settle();
    EXPECT_EQ(viewModel_.currentPath(), "/sdcard/DCIM");
    EXPECT_EQ(rowNames(), QStringList({"IMG_0001.jpg"}));
    EXPECT_TRUE(views_.find("backButton")->isEnabled());
    views_.key(Qt::Key_Backspace);
    settle();
    EXPECT_EQ(viewModel_.currentPath(), "/sdcard");
    // /sdcard is the top, so Alt+Up there leaves the path unchanged.
    views_.key(Qt::Key_Up, Qt::AltModifier);
    settle();
    EXPECT_EQ(viewModel_.currentPath(), "/sdcard");
}

TEST_F(BrowserWindow, newFolderAlertCreatesTheTypedName) {
    show();
    views_.click("newFolderButton");
    // Waits until the alert exists before keys are typed into it.
    ASSERT_TRUE(views_.waitFor("newFolderAlert"));
    views_.type("Trips");
    views_.saveScreenshots("browser", "new-folder");
    views_.key(Qt::Key_Return);
    settle();
    EXPECT_TRUE(repository_.calls.contains("createFolder /sdcard/Trips"));
    // The alert goes away asynchronously after Return, so the test waits for it before checking.
    ASSERT_TRUE(QTest::qWaitFor([this] { return views_.find("newFolderAlert") == nullptr; }));
    EXPECT_EQ(views_.find("newFolderAlert"), nullptr);
}

TEST_F(BrowserWindow, f2RenamesAndEscapeCancelsWithoutAnyDeviceCall) {
    show();
    click("holiday.jpg");
    views_.key(Qt::Key_F2);
    ASSERT_TRUE(views_.waitFor("renameAlert"));
    views_.saveScreenshots("browser", "rename");
    // Keys typed into the field never reach the list.
    views_.key(Qt::Key_Backspace);
    views_.key(Qt::Key_Escape);
    settle();
    // Backspace went to the field, not the list, so the path is still /sdcard, and Escape closed
    // the alert with no rename.
    EXPECT_FALSE(viewModel_.showingRename());
    EXPECT_EQ(viewModel_.currentPath(), "/sdcard");

    click("holiday.jpg");
    views_.key(Qt::Key_F2);
    ASSERT_TRUE(views_.waitFor("renameAlert"));
    // Ctrl+A selects the field's text, so the typed name replaces it.
    views_.key(Qt::Key_A, Qt::ControlModifier);
    views_.type("beach.jpg");
    views_.click("commitRenameButton");
    settle();
    EXPECT_TRUE(repository_.calls.contains("renameItem /sdcard/holiday.jpg -> beach.jpg"));
}

TEST_F(BrowserWindow, deleteKeyAsksFirstAndOnlyConfirmationDeletes) {
    show();
    click("archive.zip");
    click("voice-note.m4a", Qt::ControlModifier);
    views_.key(Qt::Key_Delete);
    ASSERT_TRUE(views_.waitFor("deleteAlert"));
    views_.saveScreenshots("browser", "delete-confirmation");
    views_.click("cancelDeleteButton");
    settle();
    // Cancelling made no deleteItem call of any kind.
    EXPECT_FALSE(repository_.calls.join(",").contains("deleteItem"));

    views_.key(Qt::Key_Delete);
    ASSERT_TRUE(views_.waitFor("deleteAlert"));
    // Return confirms the alert, and both selected rows are deleted.
    views_.key(Qt::Key_Return);
    settle();
    EXPECT_TRUE(repository_.calls.contains("deleteItem /sdcard/archive.zip"));
    EXPECT_TRUE(repository_.calls.contains("deleteItem /sdcard/voice-note.m4a"));
}

TEST_F(BrowserWindow, typingJumpsToTheFirstNameWithThatBeginningAndCtrlASelectsAll) {
    show();
    // "pr" matches only presentation.pdf.
    views_.type("pr");
    settle();
    EXPECT_EQ(selected(), QStringList({"presentation.pdf"}));
    views_.key(Qt::Key_A, Qt::ControlModifier);
    settle();
    // Ctrl+A takes all seven rows, folders included.
    EXPECT_EQ(selected().size(), 7);
}

TEST_F(BrowserWindow, errorsAndTheLostDeviceShowTheirAlerts) {
    // Only the delete of archive.zip is scripted to fail.
    repository_.fail("deleteItem /sdcard/archive.zip",
                     DeviceRepositoryError::commandFailedWithOutput("rm: Permission denied"));
    show();
    click("archive.zip");
    views_.key(Qt::Key_Delete);
    ASSERT_TRUE(views_.waitFor("deleteAlert"));
    views_.key(Qt::Key_Return);
    settle();
    ASSERT_TRUE(views_.waitFor("errorAlert"));
    views_.saveScreenshots("browser", "error");
    views_.key(Qt::Key_Return);
    settle();
    EXPECT_FALSE(viewModel_.errorMessage().has_value());
    // A modal alert holds the mouse until it has faded out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return views_.find("errorAlert") == nullptr; }));

    // Empties the attached list and advances the clock by the check interval, so the view model
    // notices the loss.
    repository_.attached = {};
    clock_.advance(FileBrowserViewModel::connectionCheckInterval);
    settle();
    EXPECT_FALSE(viewModel_.isConnected());
    // A device action while disconnected brings up the disconnected alert.
    views_.click("newFolderButton");
    settle();
    ASSERT_TRUE(views_.waitFor("disconnectedAlert"));
    views_.saveScreenshots("browser", "disconnected");
}

TEST_F(BrowserWindow, inspectorShowsOneItemOrASummary) {
    show();
    views_.click("detailsButton");
    // With nothing selected, the inspector shows its empty state.
    ASSERT_TRUE(views_.waitFor("inspectorEmpty"));
    click("presentation.pdf");
    EXPECT_EQ(views_.text("inspectorHeading"), "presentation.pdf");
    EXPECT_EQ(views_.find("inspectorKind")
                  ->findChild<QQuickItem*>("inspectorValue")
                  ->property("text")
                  .toString(),
              "PDF file");
    views_.saveScreenshots("browser", "inspector-one");
    // Shift extends to two rows, and the heading turns into a count.
    click("voice-note.m4a", Qt::ShiftModifier);
    EXPECT_EQ(views_.text("inspectorHeading"), "Selected: 2");
    views_.saveScreenshots("browser", "inspector-several");
    views_.click("detailsButton");
    // Hiding the inspector is asynchronous, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return views_.find("inspector") == nullptr; }));
    EXPECT_EQ(views_.find("inspector"), nullptr);
}

TEST_F(BrowserWindow, scaleIsStoredAndResetByThePercentage) {
    show();
    for (double scale : {0.5, 1.25}) {
        // The singleton is looked up by its type id and set directly, and each scale is captured
        // in screenshots.
        const int type = qmlTypeId("Pavrel.Browser", 1, 0, "BrowserInterfaceScale");
        views_.engine().singletonInstance<BrowserInterfaceScale*>(type)->setScale(scale);
        settle();
        views_.saveScreenshots("browser", QStringLiteral("scale-%1").arg(qRound(scale * 100)));
    }
    // The last scale set, 1.25, is what the preferences store holds.
    EXPECT_EQ(preferences_.store().number("fileBrowserInterfaceScale"), 1.25);
    EXPECT_EQ(views_.text("scalePercentage"), "125%");
    // The reset button returns to 100% and stores 1.0.
    views_.click("scaleResetButton");
    EXPECT_EQ(views_.text("scalePercentage"), "100%");
    EXPECT_EQ(preferences_.store().number("fileBrowserInterfaceScale"), 1.0);
}

TEST_F(BrowserWindow, emptyFolderShowsItsState) {
    // Added before show(), so the first listing contains it.
    repository_.addFolder("/sdcard", "Empty");
    show();
    views_.doubleClickItem(row("Empty"));
    settle();
    ASSERT_TRUE(views_.waitFor("emptyFolder"));
    views_.saveScreenshots("browser", "empty-folder");
}

} // namespace

TEST_F(BrowserWindow, aTransferThatRefusedItemsShowsItsAccountUntilClosed) {
    using Reason = NotCopiedItem::Reason;
    // DCIM reports 1,203 copied, 36 already there and one refused link; holiday.jpg is refused
    // because a file is in the way.
    repository_.outcomes = {
        {"download /sdcard/DCIM",
         outcomeOf(1203, 36, {{"2023/Screenshots", Reason::linkToFolder}})},
        {"download /sdcard/holiday.jpg", outcomeOf(0, 0, {{"holiday.jpg", Reason::fileInTheWay}})}};
    show();
    click("DCIM");
    click("holiday.jpg", Qt::ControlModifier);
    QTemporaryDir computer;
    viewModel_.download(viewModel_.selectedFiles(), QUrl::fromLocalFile(computer.path()));
    settle();
    ASSERT_TRUE(views_.waitFor("transferAccountSummary"));
    // Trace: 1,203 + 0 copied, 36 already there, and 1 + 1 = 2 refused.
    EXPECT_EQ(views_.text("transferAccountSummary"),
              "Copied 1,203 · already there 36 · not copied 2");
    EXPECT_EQ(views_.textsHolding("“DCIM/2023/Screenshots” was not copied").size(), 1);
    EXPECT_EQ(views_.textsHolding("“holiday.jpg” was not copied").size(), 1);
    views_.saveScreenshots("browser", "transfer-account");

    // Escape closes the account as the button does.
    views_.key(Qt::Key_Escape);
    settle();
    EXPECT_FALSE(viewModel_.transferAccount());
    ASSERT_TRUE(QTest::qWaitFor([&] { return views_.find("transferAccountSummary") == nullptr; }));

    // The scripted outcomes still hold, so the same download brings the account back, and this
    // time it is closed with its button.
    viewModel_.download(viewModel_.selectedFiles(), QUrl::fromLocalFile(computer.path()));
    settle();
    ASSERT_TRUE(views_.waitFor("transferAccountCloseButton"));
    views_.click("transferAccountCloseButton");
    settle();
    EXPECT_FALSE(viewModel_.transferAccount());
}

TEST_F(BrowserWindow, pathBarOpensATypedFolderAndExplainsOneItCannotOpen) {
    repository_.addFolder("/sdcard/DCIM", "Camera");
    show();
    views_.click("currentPath");
    ASSERT_TRUE(views_.waitFor("pathField"));
    EXPECT_EQ(views_.find("pathField")->property("selectedText").toString(), "/sdcard")
        << "the path is selected, so typing replaces it";
    // Typing replaces the selected path.
    views_.type("/sdcard/Music");
    views_.key(Qt::Key_Return);
    settle();
    ASSERT_TRUE(views_.waitFor("pathEntryErrorText"));
    EXPECT_EQ(views_.text("pathEntryErrorText"),
              "There is no such folder on the device: /sdcard/Music");
    // A path that cannot be opened keeps the current folder.
    EXPECT_EQ(viewModel_.currentPath(), "/sdcard");
    views_.saveScreenshots("browser", "path-missing");

    // Ctrl+A selects the field text so the failed path is replaced.
    views_.key(Qt::Key_A, Qt::ControlModifier);
    views_.type("/system/bin");
    views_.key(Qt::Key_Return);
    settle();
    EXPECT_EQ(views_.text("pathEntryErrorText"),
              "Only folders in internal storage (inside /sdcard) can be opened.");

    // Escape puts the path back, and the keys go to the list again.
    views_.key(Qt::Key_Escape);
    settle();
    EXPECT_EQ(views_.find("pathField"), nullptr);
    EXPECT_EQ(views_.find("pathEntryErrorText"), nullptr);
    EXPECT_EQ(views_.text("currentPath"), "/sdcard");
    // End selects the last row, voice-note.m4a, showing the list has the keys.
    views_.key(Qt::Key_End);
    settle();
    EXPECT_EQ(selected(), QStringList{"voice-note.m4a"});

    views_.click("currentPath");
    ASSERT_TRUE(views_.waitFor("pathField"));
    // The trailing slash is dropped from the opened path.
    views_.type("/sdcard/DCIM/Camera/");
    views_.saveScreenshots("browser", "path-editing");
    views_.key(Qt::Key_Return);
    settle();
    EXPECT_EQ(viewModel_.currentPath(), "/sdcard/DCIM/Camera");
    EXPECT_EQ(views_.find("pathField"), nullptr);
    EXPECT_EQ(views_.text("currentPath"), "/sdcard/DCIM/Camera");
    views_.key(Qt::Key_Backspace);
    settle();
    EXPECT_EQ(viewModel_.currentPath(), "/sdcard/DCIM") << "the list has the keys";
}

TEST_F(BrowserWindow, searchFieldShowsResultsWithTheirFoldersAndEscapeReturnsToTheFolder) {
    repository_.addFolder("/sdcard/DCIM", "Camera");
    repository_.addFile("/sdcard/DCIM/Camera", "holiday-2.jpg", 1'200'000);
    // 40 extra files make the folder long enough to scroll. arg(index, 2, 10, '0') pads the names
    // to scan-00 … scan-39, and each file is index bytes long.
    for (int index = 0; index < 40; ++index) {
        repository_.addFile("/sdcard", QString("scan-%1.pdf").arg(index, 2, 10, QChar('0')), index);
    }
    show();
    // End scrolls to the bottom; that scroll position must come back after the search.
    views_.key(Qt::Key_End);
    settle();
    const qreal folderScroll = views_.find("fileList")->property("contentY").toReal();
    ASSERT_GT(folderScroll, 0);

    views_.click("searchField");
    views_.type("holi");
    // Until the typing pause passes on the manual clock, the folder listing stays.
    EXPECT_TRUE(rowNames().contains("voice-note.m4a"))
        << "the folder stays until the typing pauses";
    // The gate holds the search so its running state can be shown.
    repository_.gates.close("search /sdcard holi");
    clock_.advance(SearchSession::typingPause);
    settle();
    EXPECT_TRUE(views_.find("searchSpinner"));
    EXPECT_EQ(views_.text("searchStatusText"), "Searching… 0 found");
    views_.saveScreenshots("browser", "search-running");
    repository_.gates.open("search /sdcard holi");
    settle();
    EXPECT_EQ(views_.find("searchSpinner"), nullptr);
    QStringList results = rowNames();
    results.sort();
    // Result order is not fixed, so the names are sorted before comparing. holiday.jpg lies in
    // this folder and holiday-2.jpg in DCIM/Camera.
    EXPECT_EQ(results, QStringList({"holiday-2.jpg", "holiday.jpg"}));
    QStringList folders;
    for (QQuickItem* item : views_.findAll("fileRowFolder"))
        folders.append(item->property("text").toString());
    folders.sort();
    EXPECT_EQ(folders, QStringList({"DCIM/Camera", "In this folder"}));
    EXPECT_EQ(views_.text("searchStatusText"), "2 found");
    views_.saveScreenshots("browser", "search-results");

    views_.key(Qt::Key_A, Qt::ControlModifier);
    views_.type("nothing like it");
    clock_.advance(SearchSession::typingPause);
    settle();
    ASSERT_TRUE(views_.waitFor("emptyFolderText"));
    EXPECT_EQ(views_.text("emptyFolderText"), "Nothing found");
    views_.saveScreenshots("browser", "search-nothing-found");

    // Adding resultLimit more matches to the 40 already in /sdcard makes more than the limit match
    // "scan". The results stop at the limit, and the status says more exist.
    for (int index = 0; index < SearchSession::resultLimit; ++index) {
        repository_.addFile("/sdcard/Download", QString("scan-%1.pdf").arg(index), index);
    }
    views_.key(Qt::Key_A, Qt::ControlModifier);
    views_.type("scan");
    clock_.advance(SearchSession::typingPause);
    settle();
    EXPECT_EQ(viewModel_.files().size(), SearchSession::resultLimit);
    EXPECT_EQ(views_.text("searchStatusText"),
              "Showing the first 5,000 results; more exist — narrow the search");
    views_.saveScreenshots("browser", "search-more-exist");

    // Escape clears the search and brings back the folder's selection and scroll position.
    views_.key(Qt::Key_Escape);
    settle();
    EXPECT_EQ(viewModel_.searchText(), "");
    EXPECT_EQ(views_.find("searchField")->property("text").toString(), "");
    EXPECT_EQ(selected(), QStringList{"voice-note.m4a"});
    EXPECT_EQ(views_.find("fileList")->property("contentY").toReal(), folderScroll);
    // Home selecting DCIM shows the keys went back to the list.
    views_.key(Qt::Key_Home);
    settle();
    EXPECT_EQ(selected(), QStringList{"DCIM"}) << "the list has the keys again";
}
