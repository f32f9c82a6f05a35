// The whole window against the simulated phone, in a real window on an X server, driven by
// mouse and keyboard events as a person would: answering the statistics question, choosing the
// phone, browsing, new folder, rename, delete, dropping files to upload, downloading through
// the context menu and the folder dialog, and a transfer that survives a pulled cable.
// CTest runs it under its own Xvfb (see CMakeLists.txt).
#include "DeviceSimulatorFixture.h"
#include "FakeBundle.h"
#include "QmlViewHarness.h"
#include "adb/ADBCommandRunner.h"
#include "adb/ADBExecutableResolver.h"
#include "adb/ADBIntegrityChecker.h"
#include "app/AppViewModel.h"
#include "app/FileDialogTransferPanels.h"
#include "device/repository/ADBDeviceRepository.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"
#include "statistics/AppAnalytics.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>

#include <gtest/gtest.h>

#include <memory>

Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)

namespace {

// The adb program copied into the fake bundle in SetUp; SetUp fails at its first assertion if
// nothing can be opened at this path.
const QString systemADB = QStringLiteral("/usr/lib/android-sdk/platform-tools/adb");
// Generous: adb, the phone's shell and the window share two cores.
constexpr int patience = 60000;

// Fills size bytes from a generator seeded with seed, so each seed gives the same content on every
// run and transferred files can be compared byte for byte. Different seeds (1 to 5 below) keep
// each test file's content distinct.
QByteArray randomBytes(int size, quint32 seed) {
    QRandomGenerator generator(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes) {
        byte = char(generator.bounded(256));
    }
    return bytes;
}

// Creates the parent folders first, so paths such as Music/song.mp3 or outbox/first.bin can be
// written into a root that starts empty. The file is closed when it goes out of scope.
void write(const QString& path, const QByteArray& content) {
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Returns a marker rather than empty bytes when the file cannot be opened, so a missing file never
// compares equal to expected content and the failure message shows why.
QByteArray read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds the whole stack for each test: a fake bundle holding the adb program and its digest, a
// simulated phone with three files, the adb runner, repository and view model, and the QML window
// on top of them. Members are declared so that everything built from the bundle and preferences is
// destroyed before them.
class UserSession : public testing::Test {
protected:
    // The order is needed: the bundle must hold the program and its digest before the resolver and
    // integrity checker are built from it. The phone is started and filled before the view model
    // and window exist.
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "runs in a real window on Xvfb";
        // English is needed because the tests compare shown texts such as "Ready to connect".
        // Undecided consent makes the statistics question appear, and openPhoneInBrowser answers
        // it first.
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
        AppAnalytics::shared().setConsent(AnalyticsConsent::undecided);

        QFile adb(systemADB);
        ASSERT_TRUE(adb.open(QIODevice::ReadOnly));
        const QByteArray program = adb.readAll();
        bundle_.writeExecutable(program);
        // The digest is computed from the same bytes just written and stored as hex followed by a
        // newline, so the bundled executable and its recorded digest agree.
        bundle_.writeResource(
            "adb-integrity.sha256",
            QCryptographicHash::hash(program, QCryptographicHash::Sha256).toHex() + "\n");

        phone_ = std::make_unique<DeviceSimulatorFixture>();
        // start may throw; the catch turns that into a test failure carrying the message, and FAIL
        // ends SetUp so the test body does not run.
        try {
            phone_->start();
        } catch (const std::exception& error) {
            FAIL() << error.what();
        }
        // Music gives a folder to open, notes.txt a file to delete, and recording.m4a a file to
        // download.
        write(phone_->root() + "/Music/song.mp3", randomBytes(4000, 1));
        write(phone_->root() + "/notes.txt", "shopping list");
        write(phone_->root() + "/recording.m4a", randomBytes(300'000, 5));

        runner_ = std::make_unique<ADBCommandRunner>(
            std::make_shared<ADBExecutableResolver>(bundle_.bundle()));
        repository_ = std::make_unique<ADBDeviceRepository>(*runner_);
        viewModel_ = std::make_unique<AppViewModel>(
            *repository_, std::make_shared<ADBIntegrityChecker>(bundle_.bundle()));
        views_ = std::make_unique<QmlViewHarness>();
        // The view model is passed as a QObject property named viewModel, which the root QML item
        // receives when it loads.
        ASSERT_TRUE(views_->loadUrl(
            QUrl("qrc:/Pavrel/Main.qml"),
            {{"viewModel", QVariant::fromValue(static_cast<QObject*>(viewModel_.get()))}}));
        QQuickWindow* window = views_->window();
        // Key presses such as Backspace, F2 and Delete go to the active window, so the test waits
        // until the window really has focus.
        window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        // As the application does: the panels live with the window.
        FileBrowserViewModel* browser = viewModel_->fileBrowserViewModel();
        // Because the panels are a child of the window, they are deleted with it. The connection
        // then clears the browser's pointer, so the browser, which outlives the window in
        // TearDown, never keeps a pointer to deleted panels.
        auto* panels = new FileDialogTransferPanels(window);
        browser->setTransferPanels(panels);
        QObject::connect(panels, &QObject::destroyed, browser,
                         [browser] { browser->setTransferPanels(nullptr); });
    }

    // Destroys in reverse order of construction. The window goes first, then the view model it
    // refers to, then the repository and runner the view model uses, and the phone last.
    void TearDown() override {
        views_.reset();
        viewModel_.reset();
        repository_.reset();
        runner_.reset();
        phone_.reset();
    }

    FileBrowserViewModel& browser() { return *viewModel_->fileBrowserViewModel(); }

    // Processes events while polling condition, giving up after patience milliseconds.
    bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, patience);
    }
    bool waitForItem(const QString& objectName) { return views_->waitFor(objectName, patience); }

    // Finds the first row whose name label reads name, or null. It is used both to pick rows to
    // click and, through waitForRow, to wait for a row to appear or vanish.
    QQuickItem* row(const QString& name) const {
        for (QQuickItem* item : views_->findAll("fileRowName")) {
            if (item->property("text").toString() == name) {
                return item;
            }
        }
        return nullptr;
    }
    bool waitForRow(const QString& name, bool shown) {
        return waitFor([&] { return (row(name) != nullptr) == shown; });
    }
    // A listing counts as done only when the browser is neither loading nor sorting, so rows found
    // afterwards belong to the finished list.
    bool listingDone() {
        return waitFor([&] { return !browser().isLoading() && !browser().isSorting(); });
    }

    // Answers the statistics question, chooses the phone on the connection screen and waits for
    // the browser's first listing.
    void openPhoneInBrowser() {
        // Undecided consent from SetUp brings up this alert before anything else can be reached.
        ASSERT_TRUE(waitForItem("statisticsConsentAlert"));
        views_->click("declineStatisticsButton");
        ASSERT_TRUE(waitFor([&] { return !views_->find("statisticsConsentAlert"); }));

        // On timeout, the failure message shows the status the row actually reached.
        ASSERT_TRUE(waitFor([&] {
            QQuickItem* status = views_->find("deviceRowStatus");
            return status && status->property("text").toString() == "Ready to connect";
        })) << views_->text("deviceRowStatus").toStdString();
        views_->saveScreenshot("user-session", "connection-with-phone");
        // Clicking the row opens the browser at /sdcard; seeing Music proves the phone's listing
        // arrived.
        views_->click("deviceRow");
        ASSERT_TRUE(waitFor([&] { return views_->text("currentPath") == "/sdcard"; }));
        ASSERT_TRUE(waitForRow("Music", true));
        ASSERT_TRUE(listingDone());
    }

    // Sends enter, move and drop to the window at the list's centre, as a real drag would. Between
    // move and drop it waits for the overlay, so the drop only goes in once the list has accepted
    // the drag. The mime data stays on the stack for the whole sequence because every event refers
    // to it.
    void dropOnList(const QList<QUrl>& urls) {
        QQuickItem* list = views_->find("fileList");
        ASSERT_NE(list, nullptr);
        // Maps the list's centre into scene coordinates, which are the window coordinates the drag
        // events expect.
        const QPoint centre =
            list->mapToScene(QPointF(list->width() / 2, list->height() / 2)).toPoint();
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(views_->window(), &enter);
        QDragMoveEvent move(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(views_->window(), &move);
        ASSERT_TRUE(waitForItem("dropOverlay")) << "the list shows that it takes the drop";
        QDropEvent drop(centre, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(views_->window(), &drop);
    }

    // Downloads the row `name` through its context menu into `folder`, typed into the dialog.
    void downloadThroughContextMenu(const QString& name, const QString& folder) {
        // A right click on the row's name opens the context menu, whose Download entry opens a
        // widget file dialog.
        QQuickItem* item = row(name);
        ASSERT_NE(item, nullptr) << name.toStdString();
        views_->clickItem(item, Qt::NoModifier, Qt::RightButton);
        ASSERT_TRUE(waitForItem("menuDownload"));
        views_->click("menuDownload");
        QFileDialog* dialog = nullptr;
        // The dialog is a top-level widget rather than a QML item, so the test searches the
        // application's top-level widgets and keeps a visible one.
        ASSERT_TRUE(waitFor([&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible()) {
                    dialog = found;
                }
            }
            return dialog != nullptr;
        })) << "the download folder dialog opens";
        // The folder is typed into the dialog's name field and accepted with Return; the helper
        // returns only once the dialog has closed.
        auto* field = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(field, nullptr);
        field->setFocus();
        field->setText(folder);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return !dialog->isVisible(); }));
    }

    // transferState converts to true while a transfer exists. The tests wait for it to turn false
    // to know a copy has ended.
    bool transferRunning() const {
        return bool(viewModel_->fileBrowserViewModel()->transferState());
    }

    // Declared first, so it is constructed before and destroyed after every other member.
    FreshPreferences preferences_;
    FakeBundle bundle_;
    std::unique_ptr<DeviceSimulatorFixture> phone_;
    std::unique_ptr<ADBCommandRunner> runner_;
    std::unique_ptr<ADBDeviceRepository> repository_;
    std::unique_ptr<AppViewModel> viewModel_;
    std::unique_ptr<QmlViewHarness> views_;
};

TEST_F(UserSession, browsesCreatesRenamesAndDeletesOnThePhone) {
    ASSERT_NO_FATAL_FAILURE(openPhoneInBrowser());
    views_->saveScreenshot("user-session", "browser-on-phone");

    // A double click opens the folder. Backspace below then returns to its parent, checked by the
    // path going back to /sdcard.
    views_->doubleClickItem(row("Music"));
    ASSERT_TRUE(waitFor([&] { return views_->text("currentPath") == "/sdcard/Music"; }));
    ASSERT_TRUE(waitForRow("song.mp3", true));
    views_->key(Qt::Key_Backspace);
    ASSERT_TRUE(waitFor([&] { return views_->text("currentPath") == "/sdcard"; }));
    ASSERT_TRUE(waitForRow("Music", true));
    ASSERT_TRUE(listingDone());

    // After each change the test checks both the shown row and the simulated phone's real file
    // system under root().
    views_->click("newFolderButton");
    ASSERT_TRUE(waitForItem("newFolderAlert"));
    views_->type("Trips");
    views_->key(Qt::Key_Return);
    ASSERT_TRUE(waitForRow("Trips", true));
    // A modal alert holds the mouse until it has faded out.
    ASSERT_TRUE(waitFor([&] { return !views_->find("newFolderAlert"); }));
    EXPECT_TRUE(QFileInfo(phone_->root() + "/Trips").isDir());
    ASSERT_TRUE(listingDone());

    // F2 acts on the selected row, so the row is clicked first. Ctrl+A selects the field's whole
    // text so that typing replaces it.
    views_->clickItem(row("Trips"));
    views_->key(Qt::Key_F2);
    ASSERT_TRUE(waitForItem("renameAlert"));
    views_->key(Qt::Key_A, Qt::ControlModifier);
    views_->type("Holidays");
    views_->key(Qt::Key_Return);
    ASSERT_TRUE(waitForRow("Holidays", true));
    ASSERT_TRUE(waitFor([&] { return !views_->find("renameAlert"); }));
    EXPECT_TRUE(QFileInfo(phone_->root() + "/Holidays").isDir());
    EXPECT_FALSE(QFileInfo::exists(phone_->root() + "/Trips"));
    ASSERT_TRUE(listingDone());

    // Delete asks first. The file must still exist while the alert is open and disappear only
    // after the confirm button is clicked.
    views_->clickItem(row("notes.txt"));
    views_->key(Qt::Key_Delete);
    ASSERT_TRUE(waitForItem("deleteAlert"));
    EXPECT_TRUE(QFileInfo::exists(phone_->root() + "/notes.txt")) << "nothing before the answer";
    views_->click("confirmDeleteButton");
    ASSERT_TRUE(waitForRow("notes.txt", false));
    EXPECT_FALSE(QFileInfo::exists(phone_->root() + "/notes.txt"));
    // None of the navigation, creation, rename or deletion steps may leave an error message
    // behind.
    EXPECT_FALSE(browser().errorMessage().has_value());
}

TEST_F(UserSession, droppedFilesUploadAndAContextMenuDownloadArriveByteIdentical) {
    QTemporaryDir local;
    // Files of 1,500,000 and 700,000 bytes; the second name contains a space, so names with spaces
    // must also survive the upload.
    const QByteArray first = randomBytes(1'500'000, 2);
    const QByteArray second = randomBytes(700'000, 3);
    write(local.filePath("outbox/first.bin"), first);
    write(local.filePath("outbox/second copy.bin"), second);
    ASSERT_NO_FATAL_FAILURE(openPhoneInBrowser());

    // Slow enough that the progress sheet is there to be seen.
    phone_->control("rate 1000000");
    ASSERT_NO_FATAL_FAILURE(
        dropOnList({QUrl::fromLocalFile(local.filePath("outbox/first.bin")),
                    QUrl::fromLocalFile(local.filePath("outbox/second copy.bin"))}));
    // The progress title proves the drop started an upload to the device.
    ASSERT_TRUE(waitFor([&] { return views_->text("transferTitle") == "Copying to device"; }));
    views_->saveScreenshot("user-session", "upload-progress");
    // Once the screenshot is taken, the limit is lifted so the rest of the copy finishes quickly.
    phone_->control("rate off");
    ASSERT_TRUE(waitFor([&] { return !transferRunning(); }));
    ASSERT_TRUE(waitFor([&] { return !views_->find("transferTitle"); }));
    ASSERT_TRUE(waitForRow("second copy.bin", true));
    EXPECT_FALSE(browser().errorMessage().has_value());
    // The files land in the folder shown, /sdcard, which is the root of the simulated phone.
    EXPECT_EQ(read(phone_->root() + "/first.bin"), first);
    EXPECT_EQ(read(phone_->root() + "/second copy.bin"), second);
    ASSERT_TRUE(listingDone());

    const QString downloads = local.filePath("downloads");
    ASSERT_TRUE(QDir().mkpath(downloads));
    ASSERT_NO_FATAL_FAILURE(downloadThroughContextMenu("recording.m4a", downloads));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(downloads + "/recording.m4a"); }));
    ASSERT_TRUE(waitFor([&] { return !transferRunning(); }));
    EXPECT_EQ(read(downloads + "/recording.m4a"), read(phone_->root() + "/recording.m4a"));
    // Hidden entries are listed too, so any temporary file left next to the download would fail
    // this check.
    EXPECT_EQ(QDir(downloads).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"recording.m4a"})
        << "nothing else left behind";
}

TEST_F(UserSession, aPulledCableShowsTheLostConnectionAndContinueFinishesTheCopy) {
    // A 3,000,000-byte file written before the browser opens, so it is part of the first listing.
    const QByteArray big = randomBytes(3'000'000, 4);
    write(phone_->root() + "/big.bin", big);
    QTemporaryDir local;
    ASSERT_NO_FATAL_FAILURE(openPhoneInBrowser());

    phone_->control("rate 300000");
    ASSERT_NO_FATAL_FAILURE(downloadThroughContextMenu("big.bin", local.path()));
    // Waiting until more than a tenth is copied ensures the connection drops in the middle of the
    // transfer, not before it starts.
    ASSERT_TRUE(waitFor([&] {
        const auto& state = browser().transferState();
        return state && state->fractionCompleted > 0.1;
    }));
    // Unplugged: adb cannot get back in until the phone answers again.
    phone_->control("silent on");
    phone_->control("drop");
    ASSERT_TRUE(waitFor(
        [&] { return views_->text("transferTitle") == "Connection to the device was lost"; }));
    ASSERT_TRUE(waitFor([&] {
        return views_->text("transferStatus") ==
               "Reconnect the same device over USB or Wi-Fi to continue.";
    }));
    QQuickItem* continueButton = views_->find("transferContinueButton");
    ASSERT_NE(continueButton, nullptr);
    // While the phone stays silent, Continue must stay disabled.
    EXPECT_FALSE(continueButton->isEnabled()) << "Continue waits for the phone";
    views_->saveScreenshot("user-session", "connection-lost");
    // The destination must not yet hold a partial big.bin.
    EXPECT_FALSE(QFileInfo::exists(local.filePath("big.bin"))) << "nothing half-written";

    // Lifting the limit and letting the phone answer again should enable Continue; clicking it
    // resumes the copy.
    phone_->control("rate off");
    phone_->control("silent off");
    ASSERT_TRUE(waitFor([&] { return continueButton->isEnabled(); }));
    EXPECT_EQ(views_->text("transferStatus"), "The device is connected again. Click Continue.");
    views_->clickItem(continueButton);
    ASSERT_TRUE(waitFor([&] { return !transferRunning(); }));
    EXPECT_FALSE(browser().errorMessage().has_value());
    EXPECT_EQ(read(local.filePath("big.bin")), big);
    // Only the finished file remains, with no partial or temporary file next to it.
    EXPECT_EQ(QDir(local.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{"big.bin"});
}

} // namespace
