// The route from start-up to the connection or integrity-failure screen, as the window shows it.
#include "EventLoop.h"
#include "FakeBundle.h"
#include "StillPicture.h"
#include "adb/ADBIntegrityChecker.h"
#include "app/AppViewModel.h"
#include "app/QmlEnvironment.h"
#include "device/mock/MockDeviceRepository.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QCryptographicHash>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QtQml/QQmlExtensionPlugin>
#include <atomic>
#include <gtest/gtest.h>

// Checks that the view model moves from CheckingIntegrity to Connection or to IntegrityFailure,
// depending on whether a fake bundle's adb matches its recorded SHA-256 digest, and that the real
// QML window then shows the matching screen. makeBundle builds the bundle, CountingChecker wraps
// the real checker to count verifications, and waitForRoute pumps the event loop until the route
// changes. The WindowTest fixture loads Main.qml with the view model passed as an initial property
// and reads item text by objectName. The static plugin imports let the engine resolve the
// statically linked QML modules.
Q_IMPORT_QML_PLUGIN(PavrelPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_UiPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_ConnectionPlugin)
Q_IMPORT_QML_PLUGIN(Pavrel_BrowserPlugin)

namespace {

// These bytes are written as the bundle's adb, and their hex digest goes into the integrity
// resource, so an unchanged copy verifies.
const QByteArray adbContent = QByteArrayLiteral("#!/bin/sh\nexit 0\n");

// A bundle whose adb matches its digest unless `alter` is set.
std::unique_ptr<FakeBundle> makeBundle(bool alter) {
    auto fake = std::make_unique<FakeBundle>();
    // QByteArray::toHex yields lowercase hex, and a newline follows it in the resource file.
    fake->writeResource(QStringLiteral("adb-integrity.sha256"),
                        QCryptographicHash::hash(adbContent, QCryptographicHash::Sha256).toHex() +
                            "\n");
    // The appended line changes the executable's bytes, but the recorded digest still describes
    // the original content, so verification reports a checksum mismatch.
    fake->writeExecutable(alter ? adbContent + "# patched\n" : adbContent);
    return fake;
}

// Passes each verify() on to a real ADBIntegrityChecker and counts the calls, so a test can assert
// that the check ran exactly once.
class CountingChecker : public ADBIntegrityChecking {
public:
    explicit CountingChecker(const AppBundle& bundle) : checker_(bundle) {}
    ADBIntegrityResult verify() const override {
        // The counter is mutable so a const verify() can raise it, and atomic so the test can read
        // it even if verify runs on another thread.
        ++calls;
        return checker_.verify();
    }
    mutable std::atomic<int> calls = 0;

private:
    ADBIntegrityChecker checker_;
};

// A phone that answers at once, shared by the route tests that never choose it.
MockDeviceRepository repository;

using Route = AppViewModel::Route;

// qWaitFor pumps events for up to ten seconds and returns false on timeout, so callers assert on
// it rather than read a stale route.
bool waitForRoute(AppViewModel& viewModel, Route route) {
    return QTest::qWaitFor([&] { return viewModel.route() == route; }, 10000);
}

TEST(AppViewModelRoute, validADBLeadsToTheConnectionScreenOnce) {
    auto fake = makeBundle(false);
    auto checker = std::make_shared<CountingChecker>(fake->bundle());
    AppViewModel viewModel(repository, checker);
    EXPECT_EQ(viewModel.route(), Route::CheckingIntegrity);

    // There are two starts before the check finishes and one after it, and together they must
    // still produce a single verification.
    viewModel.start();
    viewModel.start();
    ASSERT_TRUE(waitForRoute(viewModel, Route::Connection));
    viewModel.start();
    // A second check would begin from the event loop.
    QCoreApplication::processEvents();
    // Exactly one verification is expected across all three start() calls.
    EXPECT_EQ(checker->calls, 1);
    // The success route carries an empty failure code.
    EXPECT_EQ(viewModel.failureCode(), "");
}

TEST(AppViewModelRoute, alteredADBIsTerminal) {
    auto fake = makeBundle(true);
    AppViewModel viewModel(repository, std::make_shared<ADBIntegrityChecker>(fake->bundle()));
    viewModel.start();
    // The altered bundle ends at IntegrityFailure, and both the failure enum and its string code
    // are checked.
    ASSERT_TRUE(waitForRoute(viewModel, Route::IntegrityFailure));
    EXPECT_EQ(viewModel.failure(), ADBIntegrityFailure::checksumMismatch);
    EXPECT_EQ(viewModel.failureCode(), "ADB_CHECKSUM_MISMATCH");
}

TEST(AppViewModelRoute, goneViewModelIgnoresTheLateResult) {
    auto fake = makeBundle(false);
    // A raw new and delete let the view model be destroyed while its check is still pending.
    auto* viewModel =
        new AppViewModel(repository, std::make_shared<ADBIntegrityChecker>(fake->bundle()));
    viewModel->start();
    delete viewModel;
    // settle() runs queued work, so the late result is delivered after the delete; the test has no
    // assertions and passes as long as that delivery does not crash.
    settle();
}

// Loads the real window over a view model and waits for the route's screen.
class WindowTest : public testing::Test {
protected:
    // Builds a bundle and view model, installs the QML environment, and loads Main.qml. It returns
    // nullptr when the load produced no root object, and otherwise the first root cast to a
    // window, which is null if that root is not a window.
    QQuickWindow* load(bool alteredADB) {
        bundle_ = makeBundle(alteredADB);
        viewModel_ = std::make_unique<AppViewModel>(
            repository_, std::make_shared<ADBIntegrityChecker>(bundle_->bundle()));
        installQmlEnvironment(engine_);
        // Initial properties are applied when the root object is created, so they must be set
        // before load.
        engine_.setInitialProperties(
            {{QStringLiteral("viewModel"),
              QVariant::fromValue(static_cast<QObject*>(viewModel_.get()))}});
        engine_.load(QUrl(QStringLiteral("qrc:/Pavrel/Main.qml")));
        if (engine_.rootObjects().isEmpty()) {
            return nullptr;
        }
        return qobject_cast<QQuickWindow*>(engine_.rootObjects().first());
    }

    // Searches the visual item tree depth-first and returns the first item whose objectName
    // matches, root included; objects that are not child items are never reached.
    static QQuickItem* findItem(QQuickItem* root, const QString& objectName) {
        if (root->objectName() == objectName) {
            return root;
        }
        for (QQuickItem* child : root->childItems()) {
            if (QQuickItem* found = findItem(child, objectName)) {
                return found;
            }
        }
        return nullptr;
    }

    static QString textOf(QQuickWindow* window, const char* objectName) {
        QQuickItem* item = findItem(window->contentItem(), QString::fromLatin1(objectName));
        // A missing item gives an empty string, which the waits below treat as not yet shown.
        return item ? item->property("text").toString() : QString();
    }

    // Saves what the window shows, for people to look at.
    static void saveScreenshot(QQuickWindow* window, const QString& name) {
        // The path is relative to the working directory, so screenshots land wherever the test
        // runs; mkpath succeeds if the folder already exists.
        const QString dir = QDir::current().filePath(QStringLiteral("screenshots"));
        QDir().mkpath(dir);
        stillPicture(window).save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    FreshPreferences preferences_;
    MockDeviceRepository repository_;
    std::unique_ptr<FakeBundle> bundle_;
    // Outlives the engine, whose bindings read it until the window is gone.
    std::unique_ptr<AppViewModel> viewModel_;
    QQmlApplicationEngine engine_;
};

TEST_F(WindowTest, failureScreenShowsTheDiagnosticCodeInBothLanguages) {
    QQuickWindow* window = load(true);
    ASSERT_NE(window, nullptr);
    // The window opens at 1120 by 720.
    EXPECT_EQ(window->width(), 1120);
    EXPECT_EQ(window->height(), 720);
    // The content below the menu bar keeps its own minimum.
    QQuickItem* menuBar = findItem(window->contentItem(), "menuBar");
    ASSERT_NE(menuBar, nullptr);
    // The minimum height is the content's 620 plus the menu bar's height; a 28-pixel bar, for
    // example, gives 648.
    EXPECT_EQ(window->minimumSize(), QSize(940, 620 + int(menuBar->height())));
    ASSERT_TRUE(waitForRoute(*viewModel_, Route::IntegrityFailure));
    // The diagnostic text may fill in after the route changes, so it is waited for separately.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !textOf(window, "diagnosticCode").isEmpty(); }, 5000));

    // Bound text is expected to retranslate at once, because the check right after does not wait.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    EXPECT_EQ(textOf(window, "diagnosticCode"),
              QString::fromUtf8("Код диагностики: ADB_CHECKSUM_MISMATCH"));
    saveScreenshot(window, QStringLiteral("integrity-failure-ru"));
    // English is restored last, and the quit button's label is checked in it.
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    EXPECT_EQ(textOf(window, "diagnosticCode"), "Diagnostic code: ADB_CHECKSUM_MISMATCH");
    EXPECT_EQ(textOf(window, "quitButton"), "Quit Application");
    saveScreenshot(window, QStringLiteral("integrity-failure-en"));
}

TEST_F(WindowTest, validADBShowsTheConnectionScreen) {
    QQuickWindow* window = load(false);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(waitForRoute(*viewModel_, Route::Connection));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return findItem(window->contentItem(), "connectionScreen") != nullptr; }, 5000));
    saveScreenshot(window, QStringLiteral("connection"));
}

} // namespace
