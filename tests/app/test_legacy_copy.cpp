// The old copy of the application: which candidates count, and the once-per-account offer to
// move it to the Trash, in a temporary home whose Trash is real.
#include "DiagnosticLogWatch.h"
#include "LocalTestFiles.h"
#include "app/LegacyCopyCleanup.h"
#include "async/BlockingWait.h"
#include "platform/FreshPreferences.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Answers every question with the preset `answer` and appends each path it was asked about to
// `asked`. Tests use `asked` to check whether the user was asked, how often, and about which copy.
class ScriptedQuestion : public LegacyCleanupQuestion {
public:
    // The path is recorded before the coroutine returns. A test can therefore read `asked` as soon
    // as `blockingWait` in `offer()` comes back.
    Task<LegacyCleanupChoice> askToRemoveLegacyCopy(const QString& oldCopyPath) override {
        asked.append(oldCopyPath);
        co_return answer;
    }

    // Defaults to keep, so a test that never sets `answer` never moves anything to the Trash.
    LegacyCleanupChoice answer = LegacyCleanupChoice::keep;
    QStringList asked;
};

// Builds a minimal Info.plist with `identifier` spliced between the two raw strings. The bundle
// identifier is what decides whether a folder under the old name counts as this application's
// copy: the test at `findsTheFirstBundle...` shows a different identifier does not count.
QByteArray infoPlist(const QByteArray& identifier) {
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>)" +
           identifier + R"(</string>
</dict></plist>
)";
}

// A user and a local Applications folder inside the temporary home, so that moving to the
// Trash stays on its file system.
class LegacyCopyTest : public testing::Test {
protected:
    // The `XXXXXX` in the template is replaced with a unique suffix. Three folders are made under
    // one root: two candidate folders, and a third that holds the running bundle, so the running
    // bundle is never itself a candidate.
    LegacyCopyTest() : folders_(QDir::home().filePath("legacy-test-XXXXXX")) {
        QDir(folders_.path()).mkpath("user");
        QDir(folders_.path()).mkpath("local");
        QDir(folders_.path()).mkpath("current/Pavrel.app");
    }

    QString folder(const QString& name) const { return folders_.filePath(name); }
    // The order matters. The user folder comes before the local one, and the search returns the
    // first match in this order.
    QStringList candidates() const { return {folder("user"), folder("local")}; }
    QString runningBundle() const { return folder("current/Pavrel.app"); }

    // "Pavrel Daz Ovazada.app" in `folderName` with the given bundle identifier.
    QString installOldCopy(const QString& folderName,
                           const QByteArray& identifier = "app.pavrel.Pavrel") const {
        // Both the Info.plist and the executable are written, so the folder looks like a whole
        // bundle and the Trash test can check that its inner file moved with it.
        const QString copy = QDir(folder(folderName)).filePath(legacyBundleName);
        writeFile(copy + "/Contents/Info.plist", infoPlist(identifier));
        writeFile(copy + "/Contents/MacOS/Pavrel Daz Ovazada", "old program");
        return copy;
    }

    // Runs the whole offer to completion before returning, so each test can check its effects
    // straight after calling it.
    void offer() { blockingWait(offerLegacyCleanup(question_, runningBundle(), candidates())); }

    // Anything other than a stored true counts as not prompted, including a key that was never
    // written.
    bool prompted() { return preferences_.store().boolean("legacyAppCleanupPrompted") == true; }

    // The Trash's `files` folder under the generic data location, following the freedesktop Trash
    // layout, where a moved bundle keeps its name.
    static QString trashedCopy() {
        return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("Trash/files/") + legacyBundleName);
    }

    // The store the offer writes its once-per-account flag to. `prompted()` reads it back, and the
    // earlier-launch test sets the flag directly.
    FreshPreferences preferences_;
    QTemporaryDir folders_;
    ScriptedQuestion question_;
};

TEST_F(LegacyCopyTest, findsTheFirstBundleOfThisApplicationThatIsNotTheRunningOne) {
    // Before any copy is installed, neither candidate holds anything, so the search finds nothing.
    EXPECT_EQ(findLegacyCopy(runningBundle(), candidates()), std::nullopt);

    // Another application under the old name, or a folder that is no bundle, does not count.
    installOldCopy("user", "com.example.Other");
    // A folder with the old bundle name but no Info.plist inside it.
    QDir(folder("local")).mkpath(legacyBundleName);
    EXPECT_EQ(findLegacyCopy(runningBundle(), candidates()), std::nullopt);

    // Only the local folder holds a real copy, so it is found even though the user folder comes
    // first.
    const QString local = installOldCopy("local");
    EXPECT_EQ(findLegacyCopy(runningBundle(), candidates()), local);
    // Once the user folder also holds a copy, it wins, because it is first in `candidates()`.
    const QString user = installOldCopy("user");
    EXPECT_EQ(findLegacyCopy(runningBundle(), candidates()), user);

    // The running application at a candidate location is never its own old copy, however
    // its path is written.
    EXPECT_EQ(findLegacyCopy(user, candidates()), local);
    // The path `user/../user/<name>` with a trailing slash still resolves to the user copy. That
    // copy is skipped as the running one, and the local copy is returned.
    EXPECT_EQ(findLegacyCopy(folder("user/../user/") + legacyBundleName, candidates()), local);
    // `linked` is a symbolic link to the user folder. It lets the next two checks reach the same
    // bundle through a second path.
    ASSERT_TRUE(QFile::link(folder("user"), folder("linked")));
    EXPECT_EQ(findLegacyCopy(folder("linked/") + legacyBundleName, candidates()), local);
    // Here the candidate folder is given through the link and the running path is given directly.
    // The user copy is still recognised as the running one.
    EXPECT_EQ(findLegacyCopy(user, {folder("linked"), folder("local")}), local);
}

TEST_F(LegacyCopyTest, withoutAnOldCopyNothingIsAskedAndALaterCopyIsStillOffered) {
    // With no copy present, the offer asks nothing and leaves the flag unset. A copy that appears
    // on a later launch is therefore still offered.
    offer();
    EXPECT_TRUE(question_.asked.isEmpty());
    EXPECT_FALSE(prompted());

    const QString copy = installOldCopy("local");
    offer();
    EXPECT_EQ(question_.asked, QStringList{copy});
}

TEST_F(LegacyCopyTest, keepLeavesTheCopyAndNeverAsksAgain) {
    const QString copy = installOldCopy("user");
    // Watching starts just before the offer, so the only events captured are the ones the offer
    // logs.
    const DiagnosticLogWatch log;
    offer();
    EXPECT_EQ(question_.asked, QStringList{copy});
    EXPECT_TRUE(prompted());
    // Keep leaves the bundle's contents where they were.
    EXPECT_TRUE(QFileInfo::exists(copy + "/Contents/Info.plist"));
    EXPECT_EQ(log.events(), QStringList{"legacy_app.kept"});

    // The copy is still there, but the stored flag stops a second question.
    offer();
    EXPECT_EQ(question_.asked.size(), 1);
}

TEST_F(LegacyCopyTest, moveToTrashPutsTheWholeCopyIntoTheTrash) {
    const QString copy = installOldCopy("user");
    question_.answer = LegacyCleanupChoice::moveToTrash;
    const DiagnosticLogWatch log;
    offer();
    // The bundle folder itself is gone, not just its contents.
    EXPECT_FALSE(QFileInfo::exists(copy));
    // The executable readable under the Trash shows the bundle's whole tree was moved, not only
    // its top folder.
    QFile trashed(trashedCopy() + "/Contents/MacOS/Pavrel Daz Ovazada");
    ASSERT_TRUE(trashed.open(QIODevice::ReadOnly));
    EXPECT_EQ(trashed.readAll(), "old program");
    EXPECT_EQ(log.events(), QStringList{"legacy_app.trashed"});
    // The running bundle, which sits next to the candidates, is left alone.
    EXPECT_TRUE(QFileInfo::exists(runningBundle()));
    // The `files` folder's parent is the Trash folder itself. Removing it means later tests start
    // without a Trash.
    QDir(QFileInfo(trashedCopy()).absolutePath() + "/..").removeRecursively();
}

TEST_F(LegacyCopyTest, aFailedMoveIsOnlyLoggedAndNotOfferedAgain) {
    const QString copy = installOldCopy("user");
    // A file where the Trash folder should be leaves the move nowhere to go.
    const QString trash = QFileInfo(trashedCopy()).absolutePath() + "/..";
    // `cleanPath` turns `.../Trash/files/..` into `.../Trash`, the folder that is replaced by a
    // plain file below.
    const QString trashPath = QDir::cleanPath(trash);
    QDir(trashPath).removeRecursively();
    writeFile(trashPath, "not a folder");

    question_.answer = LegacyCleanupChoice::moveToTrash;
    // The current folder is switched to an empty temporary folder, so any file a failed move wrote
    // through a relative path would show up in it. The check after the offer looks for exactly
    // that.
    QTemporaryDir workingFolder;
    const QString previousWorkingFolder = QDir::currentPath();
    QDir::setCurrent(workingFolder.path());
    const DiagnosticLogWatch log;
    offer();
    // The previous working folder is restored before any expectation can end the test early.
    QDir::setCurrent(previousWorkingFolder);
    // Nothing moved, and nothing left behind where the move went astray.
    EXPECT_TRUE(QFileInfo::exists(copy + "/Contents/MacOS/Pavrel Daz Ovazada"));
    EXPECT_EQ(QDir(workingFolder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList());
    // Exactly one event is logged, carrying the operation, the error type and the error code as
    // fields.
    ASSERT_EQ(log.events().size(), 1);
    EXPECT_TRUE(log.events().first().startsWith("legacy_app.trash_failed "));
    EXPECT_TRUE(log.events().first().contains("operation=legacy_app_cleanup"));
    EXPECT_TRUE(log.events().first().contains("error_type=LegacyCopyTrashError"));
    // Why it failed stays readable in the log.
    EXPECT_TRUE(log.events().first().contains("error_code=trash_unavailable"));

    // The failed move still set the flag, so the copy is not offered again.
    offer();
    EXPECT_EQ(question_.asked.size(), 1);
    // Removes the blocking file so later tests can create the Trash again.
    QFile::remove(trashPath);
}

TEST_F(LegacyCopyTest, anAnswerGivenOnAnEarlierLaunchHolds) {
    // A flag stored before the offer runs stands for an answer given on an earlier launch.
    preferences_.store().setBoolean("legacyAppCleanupPrompted", true);
    installOldCopy("user");
    offer();
    EXPECT_TRUE(question_.asked.isEmpty());
}

TEST(LegacyCopyTexts, theQuestionNamesTheFolderOfTheOldCopy) {
    // Both language forms of the question are checked word for word.
    EXPECT_EQ(legacyCleanupMessage(),
              (BilingualText{"Удалить старую копию Pavrel?", "Remove the old copy of Pavrel?"}));
    // The informative text names the folder that holds the old copy, quoted in each language.
    EXPECT_EQ(legacyCleanupInformativeText("/Users/anna/Applications"),
              (BilingualText{"Приложение теперь называется Pavrel, а в папке "
                             "«/Users/anna/Applications» осталась прежняя версия «Pavrel Daz "
                             "Ovazada». Настройки и избранное сохранятся.",
                             "The app is now called Pavrel, and the previous version, “Pavrel "
                             "Daz Ovazada”, is still in “/Users/anna/Applications”. Your "
                             "settings and favorites are kept."}));
}

// Checks only the number of folders and which comes first. The second folder is not checked here.
TEST(LegacyCopyCandidates, lookInTheUsersApplicationsFolderFirst) {
    const QStringList folders = legacyCopyCandidateFolders();
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders.first(), QDir::home().filePath("Applications"));
}

} // namespace
