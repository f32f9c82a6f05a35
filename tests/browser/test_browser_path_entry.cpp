// The path bar: a typed folder opens once the phone has it as a folder; anything else stays
// where the browser was, with a message that says why.
#include "BrowserTest.h"

#include "interface/AppLanguageManager.h"

#include <QSignalSpy>

namespace {

// Adds a Camera folder holding one photo under /sdcard/DCIM to the test repository, so typed paths
// can reach a folder two levels down.
class BrowserPathEntry : public BrowserTest {
protected:
    BrowserPathEntry() {
        repository.addFolder("/sdcard/DCIM", "Camera");
        repository.addFile("/sdcard/DCIM/Camera", "IMG_3.jpg", 300);
    }
};

using Reason = PathEntryProblem::Reason;

} // namespace

TEST_F(BrowserPathEntry, opensAFolderOrSaysWhyNotAndStaysWhereItWas) {
    struct Case {
        const char* typed;
        // Where the browser is when the path is typed.
        const char* from;
        const char* shown;
        std::optional<PathEntryProblem> problem;
    };
    // Typed paths are normalised before checking: repeated and trailing slashes are dropped, ".."
    // is resolved, a relative path is taken from the current folder, and /storage/emulated/0 is
    // shown as /sdcard. A missing or non-folder path is reported in that normalised form; a path
    // outside /sdcard is refused with no path at all, including "../.." from /sdcard/DCIM, which
    // climbs to the root.
    const Case cases[] = {
        {"/sdcard/DCIM/Camera", "/sdcard", "/sdcard/DCIM/Camera", std::nullopt},
        {"/sdcard/DCIM/Camera//", "/sdcard", "/sdcard/DCIM/Camera", std::nullopt},
        {"/sdcard/DCIM/Camera/../../Download", "/sdcard/DCIM", "/sdcard/Download", std::nullopt},
        {"Camera", "/sdcard/DCIM", "/sdcard/DCIM/Camera", std::nullopt},
        {"/storage/emulated/0/DCIM", "/sdcard", "/sdcard/DCIM", std::nullopt},
        {"/sdcard/Music", "/sdcard/DCIM", "/sdcard/DCIM",
         PathEntryProblem{Reason::missing, "/sdcard/Music", {}}},
        {"/sdcard/Music/Old", "/sdcard/DCIM", "/sdcard/DCIM",
         PathEntryProblem{Reason::missing, "/sdcard/Music/Old", {}}},
        {"/sdcard/DCIM/IMG_2.jpg/", "/sdcard", "/sdcard",
         PathEntryProblem{Reason::notAFolder, "/sdcard/DCIM/IMG_2.jpg", {}}},
        {"/data/local/tmp", "/sdcard/DCIM", "/sdcard/DCIM",
         PathEntryProblem{Reason::outsideSharedStorage, {}, {}}},
        {"../..", "/sdcard/DCIM", "/sdcard/DCIM",
         PathEntryProblem{Reason::outsideSharedStorage, {}, {}}},
    };
    attach();
    for (const Case& test : cases) {
        // Each case starts from its own folder and selects its first file, so the test can see
        // whether the selection survives a refused entry.
        viewModel.openLocation(test.from);
        settle();
        viewModel.select(viewModel.files().first(), Qt::NoModifier);
        const QStringList selectedBefore = selectedNames();
        // The spy and the cleared call log cover only what goToPath does.
        QSignalSpy opened(&viewModel, &FileBrowserViewModel::pathEntryOpened);
        repository.calls.clear();

        viewModel.goToPath(test.typed);
        settle();

        EXPECT_EQ(viewModel.currentPath(), test.shown) << test.typed;
        EXPECT_EQ(viewModel.pathEntryProblem(), test.problem) << test.typed;
        // The error value is valid exactly when a problem is expected.
        EXPECT_EQ(viewModel.pathEntryErrorValue().isValid(), test.problem.has_value())
            << test.typed;
        EXPECT_EQ(opened.size(), test.problem ? 0 : 1) << test.typed;
        EXPECT_FALSE(viewModel.isCheckingPath());
        if (test.problem) {
            EXPECT_EQ(selectedNames(), selectedBefore) << test.typed;
            // A refused entry keeps the selection and does not list the current folder again.
            EXPECT_FALSE(repository.calls.contains(QString("listFiles %1").arg(test.from)))
                << test.typed << ": the folder shown is not listed again";
        } else {
            // An opened folder starts with nothing selected and is listed afresh.
            EXPECT_TRUE(viewModel.selectedFileIDs().isEmpty()) << test.typed;
            EXPECT_TRUE(repository.calls.contains(QString("listFiles %1").arg(test.shown)))
                << test.typed;
        }
    }
    // The ten events follow the table order, and each records only the outcome.
    EXPECT_EQ(
        log.events("browser.path_entered"),
        (QStringList{"browser.path_entered outcome=opened", "browser.path_entered outcome=opened",
                     "browser.path_entered outcome=opened", "browser.path_entered outcome=opened",
                     "browser.path_entered outcome=opened", "browser.path_entered outcome=missing",
                     "browser.path_entered outcome=missing",
                     "browser.path_entered outcome=not_a_folder",
                     "browser.path_entered outcome=outside_storage",
                     "browser.path_entered outcome=outside_storage"}))
        << "the log never receives what was typed";
}

TEST_F(BrowserPathEntry, messagesNameTheFolderInTheLanguageOfTheMomentAndPlainly) {
    // The language manager is shared across tests, so its setting is saved here and restored at
    // the end.
    const AppLanguage before = AppLanguageManager::shared().current();
    attach();
    // The path holds markup and a %2; the expected messages show both verbatim, so the path is
    // neither filled in as a placeholder argument nor read as rich text.
    viewModel.goToPath("/sdcard/<b>%2 Ночь</b>");
    settle();
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    EXPECT_EQ(viewModel.pathEntryErrorValue().toString(),
              "There is no such folder on the device: /sdcard/<b>%2 Ночь</b>");
    QSignalSpy changed(&viewModel, &FileBrowserViewModel::pathEntryErrorChanged);
    // Switching language after the failure rebuilds the message in the new language and emits
    // pathEntryErrorChanged exactly once.
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(viewModel.pathEntryErrorValue().toString(),
              "На устройстве нет такой папки: /sdcard/<b>%2 Ночь</b>");
    AppLanguageManager::shared().setCurrent(before);
}

TEST_F(BrowserPathEntry, aFailedCheckSaysWhatWentWrongAndANewEntryOrCancelClearsIt) {
    attach();
    // repository.fail makes the existence check for /sdcard/DCIM fail with this error, whose
    // description becomes the message and whose outcome is logged as failed.
    const auto lost =
        DeviceRepositoryError::commandFailedWithOutput("error: device 'R58M123' not found");
    repository.fail("directoryExists /sdcard/DCIM", lost);
    viewModel.goToPath("/sdcard/DCIM");
    settle();
    EXPECT_EQ(viewModel.currentPath(), "/sdcard");
    EXPECT_EQ(viewModel.pathEntryErrorValue().toString(), lost.description());
    EXPECT_EQ(log.events("browser.path_entered"),
              QStringList{"browser.path_entered outcome=failed"});

    // Cancelling clears the error without any new check.
    viewModel.cancelPathEntry();
    EXPECT_FALSE(viewModel.pathEntryErrorValue().isValid());

    repository.clearFailure("directoryExists /sdcard/DCIM");
    // The gate holds the existence check open, so after settle the entry is still being checked.
    repository.gates.close("directoryExists /sdcard/DCIM");
    viewModel.goToPath("/sdcard/DCIM");
    settle();
    EXPECT_TRUE(viewModel.isCheckingPath());
    // Cancelling while the check is held; when the gate opens, the check's answer must be ignored
    // and the browser stays at /sdcard.
    viewModel.cancelPathEntry();
    repository.gates.open("directoryExists /sdcard/DCIM");
    settle();
    EXPECT_FALSE(viewModel.isCheckingPath());
    EXPECT_EQ(viewModel.currentPath(), "/sdcard") << "a cancelled entry opens nothing";
}
