// The browser's keyboard, as a desktop user expects it: a table of keys and what each does
// in the file list; Escape in search results; none acts while a text field of an alert has the
// keyboard; a click on a toolbar button leaves the keyboard with the list; Tab walks an alert's
// field and buttons, and Return presses the focused button.
#include "DiagnosticLogWatch.h"
#include "EventLoop.h"
#include "QmlViewHarness.h"
#include "RecordingStatistics.h"
#include "ScriptedDeviceRepository.h"
#include "ScriptedPhotoServices.h"
#include "async/ManualClock.h"
#include "browser/FileBrowserViewModel.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include <functional>

// These import the statically linked QML plugins so that the modules the document imports can be
// resolved in this test binary.
Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)

namespace {

// The window receives the view model as a required property when the harness loads it. Calling
// focusList on completion gives the list the keyboard from the start, and every key test relies on
// that.
const QByteArray document = R"(
import QtQuick
import QtQuick.Window
import Pavrel.Browser

Window {
    id: window
    required property var viewModel
    width: 1120
    height: 720
    FileBrowserView {
        id: browser
        anchors.fill: parent
        viewModel: window.viewModel
        Component.onCompleted: browser.focusList()
    }
}
)";

// The phone is connected over USB. show opens it, which lists /sdcard.
const AndroidDevice phone{"R58M123", "Pixel 7", AndroidDevice::State::connected,
                          ConnectionMethod::usb};

// In list order: folders first, then files by name.
const QStringList listing{"DCIM",        "Documents",        "Download",      "archive.zip",
                          "holiday.jpg", "presentation.pdf", "voice-note.m4a"};

// The browser window over a scripted phone.
struct ScriptedBrowser {
    // English is set first because a test recognises the Cancel button by its text. The folders
    // and files are added in the listing's order, and select relies on that order when it turns
    // names into row numbers.
    ScriptedBrowser() {
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        repository_.attached = {phone};
        for (const QString& name : listing.mid(0, 3)) {
            repository_.addFolder("/sdcard", name);
        }
        for (const QString& name : listing.mid(3)) {
            repository_.addFile("/sdcard", name, 1000, QDateTime(QDate(2024, 5, 14), QTime(9, 0)));
        }
        // The only entry in DCIM is this photo, which has no modification date. The alert test
        // selects it as row 0.
        repository_.addFile("/sdcard/DCIM", "IMG_0001.jpg", 2000, std::nullopt);
    }

    void show(const QString& folder = QStringLiteral("/sdcard")) {
        // The view model is wrapped as a QObject pointer so that QML receives it as an object.
        ASSERT_TRUE(views_.loadDocument(
            document, {{"viewModel", QVariant::fromValue(static_cast<QObject*>(&viewModel_))}}));
        viewModel_.openDevice(phone);
        settle();
        // openDevice already lists /sdcard, so a second navigation is needed only for another
        // folder.
        if (folder != "/sdcard") {
            viewModel_.openLocation(folder);
            settle();
        }
    }
    // This waits until the view model stops sorting and then for the QML layout, so the view's
    // rows match the model before keys are sent or results are read.
    void settle() {
        ::settle([this] { return viewModel_.isSorting(); });
        views_.waitForLayout();
    }
    // Selects the named rows as clicks would: the first plainly, the others with Ctrl.
    void select(const QStringList& names) {
        // The earlier selection is cleared first, so only the named rows end up selected. Rows are
        // found by their position in the /sdcard listing, so the helper fits cases shown at
        // /sdcard. An empty list leaves nothing selected.
        viewModel_.clearSelection();
        for (const QString& name : names) {
            viewModel_.selectAt(int(listing.indexOf(name)),
                                name == names.first() ? Qt::NoModifier : Qt::ControlModifier);
        }
        settle();
    }
    QStringList selected() const {
        QStringList names;
        for (const DeviceFile& file : viewModel_.selectedFiles()) {
            names.append(file.name);
        }
        return names;
    }
    // Any create, rename or delete call in the repository's call log counts as a change on the
    // phone.
    bool deviceChanged() const {
        const QString calls = repository_.calls.join(",");
        return calls.contains("createFolder") || calls.contains("renameItem") ||
               calls.contains("deleteItem");
    }

    // Presses the keys in order, then lets the window settle.
    void press(const QList<std::pair<int, Qt::KeyboardModifiers>>& keys) {
        // Keys are sent without settling in between. The manual clock does not move, so all
        // type-ahead letters fall within one pause.
        for (const auto& [key, modifiers] : keys) {
            views_.key(key, modifiers);
        }
        settle();
    }

    FreshPreferences preferences_;
    ScriptedDeviceRepository repository_;
    ScriptedPhotoServices photos_;
    RecordingStatistics statistics_;
    ManualClock clock_;
    DiagnosticLogWatch log_;
    FavoriteLocationsStore favorites_;
    // The view model is declared after the services it is given, so they are constructed before it
    // and destroyed after it. photos_ fills three of its slots. views_ is declared last, so it is
    // destroyed first while the view model still exists.
    FileBrowserViewModel viewModel_{
        {repository_, statistics_, photos_, photos_, photos_, favorites_, clock_}};
    QmlViewHarness views_;
};

// Each row of the key table gives the folder to show, the rows to select, the keys to press and
// the check to run afterwards.
struct KeyCase {
    const char* name;
    QString folder;
    QStringList selection;
    QList<std::pair<int, Qt::KeyboardModifiers>> keys;
    std::function<void(ScriptedBrowser&)> expect;
};

// These build the expect callbacks. They capture their argument by value, so each table row holds
// its own copy.
const auto selectedAre = [](QStringList names) {
    return [names](ScriptedBrowser& test) { EXPECT_EQ(test.selected(), names); };
};
const auto pathIs = [](QString path) {
    return [path](ScriptedBrowser& test) { EXPECT_EQ(test.viewModel_.currentPath(), path); };
};

// V picks voice-note.m4a, the only name starting with v. Shift+D, o, w builds Dow, which passes
// DCIM and Documents to reach Download. Home then Down lands on row 1. H then Shift+End extends
// from holiday.jpg to the last row. D then Return opens DCIM, the first name starting with D.
const KeyCase keyCases[] = {
    {"Delete asks before anything is deleted",
     "/sdcard",
     {"archive.zip", "holiday.jpg"},
     {{Qt::Key_Delete, Qt::NoModifier}},
     [](ScriptedBrowser& test) {
         EXPECT_TRUE(test.views_.waitFor("deleteAlert"));
         // Only the alert may appear: nothing is created, renamed or deleted on the phone until
         // the alert is confirmed.
         EXPECT_FALSE(test.deviceChanged());
     }},
    {"Delete without a selection does nothing",
     "/sdcard",
     {},
     {{Qt::Key_Delete, Qt::NoModifier}},
     [](ScriptedBrowser& test) {
         // Settling first gives a wrongly opened alert time to appear before its absence is
         // checked.
         test.settle();
         EXPECT_EQ(test.views_.find("deleteAlert"), nullptr);
     }},
    {"F2 renames the one selected item",
     "/sdcard",
     {"holiday.jpg"},
     {{Qt::Key_F2, Qt::NoModifier}},
     [](ScriptedBrowser& test) {
         EXPECT_TRUE(test.views_.waitFor("renameAlert"));
         // The rename field starts with the item's current name.
         EXPECT_EQ(test.views_.find("alertTextField")->property("text").toString(), "holiday.jpg");
     }},
    {"F2 with two selected items does nothing",
     "/sdcard",
     {"holiday.jpg", "archive.zip"},
     {{Qt::Key_F2, Qt::NoModifier}},
     [](ScriptedBrowser& test) {
         test.settle();
         EXPECT_EQ(test.views_.find("renameAlert"), nullptr);
     }},
    {"Backspace goes up",
     "/sdcard/DCIM",
     {},
     {{Qt::Key_Backspace, Qt::NoModifier}},
     pathIs("/sdcard")},
    {"Alt+Up goes up", "/sdcard/DCIM", {}, {{Qt::Key_Up, Qt::AltModifier}}, pathIs("/sdcard")},
    {"Ctrl+A selects all",
     "/sdcard",
     {"DCIM"},
     {{Qt::Key_A, Qt::ControlModifier}},
     selectedAre(listing)},
    {"typing jumps to the first name with that beginning",
     "/sdcard",
     {},
     {{Qt::Key_V, Qt::NoModifier}},
     selectedAre({"voice-note.m4a"})},
    {"type-ahead collects letters, capitals included",
     "/sdcard",
     {},
     {{Qt::Key_D, Qt::ShiftModifier}, {Qt::Key_O, Qt::NoModifier}, {Qt::Key_W, Qt::NoModifier}},
     selectedAre({"Download"})},
    {"Down moves the selection",
     "/sdcard",
     {},
     {{Qt::Key_Home, Qt::NoModifier}, {Qt::Key_Down, Qt::NoModifier}},
     selectedAre({"Documents"})},
    {"Shift+End extends to the last row",
     "/sdcard",
     {},
     {{Qt::Key_H, Qt::NoModifier}, {Qt::Key_End, Qt::ShiftModifier}},
     selectedAre({"holiday.jpg", "presentation.pdf", "voice-note.m4a"})},
    {"Return opens the selected folder",
     "/sdcard",
     {},
     {{Qt::Key_D, Qt::NoModifier}, {Qt::Key_Return, Qt::NoModifier}},
     pathIs("/sdcard/DCIM")},
    {"Escape clears the selection",
     "/sdcard",
     {"holiday.jpg", "archive.zip"},
     {{Qt::Key_Escape, Qt::NoModifier}},
     selectedAre({})},
};

TEST(BrowserKeyTable, eachKeyDoesItsOneThingInTheList) {
    // Each case builds a fresh browser, so no selection, path or alert carries over to the next.
    // SCOPED_TRACE names the case in any failure.
    for (const KeyCase& keyCase : keyCases) {
        SCOPED_TRACE(keyCase.name);
        ScriptedBrowser browser;
        browser.show(keyCase.folder);
        browser.select(keyCase.selection);
        browser.press(keyCase.keys);
        keyCase.expect(browser);
    }
}

TEST(BrowserKeys, escapeInTheResultsClearsTheirSelectionThenEndsTheSearch) {
    ScriptedBrowser b;
    b.show();
    b.select({"holiday.jpg"});
    b.viewModel_.setSearchText("o");
    // Advancing the manual clock by the typing pause starts the search for o without a real wait.
    b.clock_.advance(SearchSession::typingPause);
    b.settle();
    ASSERT_TRUE(b.viewModel_.isSearchActive());
    // This selects a row within the results. The folder's own selection of holiday.jpg is kept
    // apart from it.
    b.viewModel_.selectAt(0, Qt::NoModifier);
    b.settle();
    ASSERT_EQ(b.selected().size(), 1);

    // The first Escape only clears the results' selection. The second ends the search and brings
    // back the folder's earlier selection.
    b.press({{Qt::Key_Escape, Qt::NoModifier}});
    EXPECT_TRUE(b.selected().isEmpty());
    EXPECT_TRUE(b.viewModel_.isSearchActive()) << "the selection goes first";
    b.press({{Qt::Key_Escape, Qt::NoModifier}});
    EXPECT_FALSE(b.viewModel_.isSearchActive());
    EXPECT_EQ(b.selected(), QStringList{"holiday.jpg"}) << "the folder as it was";
}

TEST(BrowserKeys, noListKeyActsWhileTheTextFieldOfAnAlertHasTheKeyboard) {
    ScriptedBrowser b;
    b.show("/sdcard/DCIM");
    // IMG_0001.jpg is selected so that a stray Delete or F2 would have something to act on.
    b.viewModel_.selectAt(0, Qt::NoModifier);
    b.settle();
    b.views_.click("newFolderButton");
    ASSERT_TRUE(b.views_.waitFor("newFolderAlert"));
    QQuickItem* field = b.views_.find("alertTextField");
    ASSERT_TRUE(field->hasActiveFocus());
    // Each of these keys would change the path or the selection, or open an alert, if the list had
    // the keyboard.
    const QList<std::pair<int, Qt::KeyboardModifiers>> listKeys = {
        {Qt::Key_Delete, Qt::NoModifier},    {Qt::Key_F2, Qt::NoModifier},
        {Qt::Key_Backspace, Qt::NoModifier}, {Qt::Key_Up, Qt::AltModifier},
        {Qt::Key_A, Qt::ControlModifier},    {Qt::Key_Home, Qt::NoModifier},
        {Qt::Key_End, Qt::NoModifier},       {Qt::Key_Down, Qt::NoModifier}};
    for (const auto& [key, modifiers] : listKeys) {
        b.views_.key(key, modifiers);
    }
    b.views_.type("Trips");
    b.settle();
    EXPECT_EQ(field->property("text").toString(), "Trips") << "the keys went to the field";
    EXPECT_EQ(b.viewModel_.currentPath(), "/sdcard/DCIM");
    EXPECT_EQ(b.selected(), QStringList{"IMG_0001.jpg"});
    EXPECT_EQ(b.views_.find("deleteAlert"), nullptr);
    EXPECT_EQ(b.views_.find("renameAlert"), nullptr);

    // Escape closes the alert without creating the folder.
    b.views_.key(Qt::Key_Escape);
    b.settle();
    EXPECT_FALSE(b.viewModel_.showingNewFolder());
    EXPECT_FALSE(b.deviceChanged());
    // Once the alert has gone the list has the keyboard again.
    b.views_.key(Qt::Key_Backspace);
    b.settle();
    EXPECT_EQ(b.viewModel_.currentPath(), "/sdcard");
}

TEST(BrowserKeys, clickingAToolbarButtonLeavesTheKeyboardWithTheList) {
    ScriptedBrowser b;
    b.show();
    b.select({"archive.zip"});
    // Refresh is clicked while an item is selected. Delete must still reach the list afterwards
    // and open its alert.
    b.views_.click("refreshButton");
    b.settle();
    b.views_.key(Qt::Key_Delete);
    EXPECT_TRUE(b.views_.waitFor("deleteAlert"));
}

TEST(BrowserKeys, tabWalksTheAlertAndReturnPressesTheFocusedButton) {
    ScriptedBrowser b;
    b.show();
    b.views_.click("newFolderButton");
    ASSERT_TRUE(b.views_.waitFor("newFolderAlert"));
    b.views_.type("Trips");
    // The Tab order inside the alert is the field, Create, Cancel, then back to the field.
    b.views_.key(Qt::Key_Tab);
    EXPECT_TRUE(b.views_.find("createFolderButton")->hasActiveFocus());
    b.views_.key(Qt::Key_Tab);
    // Cancel is found through the window's focus item and recognised by its text, which is English
    // because of the constructor.
    QQuickItem* cancel = b.views_.window()->activeFocusItem();
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->property("text").toString(), "Cancel");
    b.views_.key(Qt::Key_Tab);
    EXPECT_TRUE(b.views_.find("alertTextField")->hasActiveFocus()) << "Tab stays in the alert";
    b.views_.key(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(b.views_.window()->activeFocusItem(), cancel);

    // Return presses whichever button has focus, which is Cancel here, so no folder is created.
    b.views_.key(Qt::Key_Return);
    b.settle();
    EXPECT_FALSE(b.viewModel_.showingNewFolder());
    EXPECT_FALSE(b.deviceChanged()) << "Return pressed Cancel, the focused button";
}

} // namespace
