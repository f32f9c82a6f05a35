// The adb repository's transfers over a scripted runner: the command sequence of each kind of
// transfer, clean-up after every kind of failure, skipping, and the pollers on a manual clock.
// The local side is real files in a temporary folder; the scripted pull writes what adb would.
#include "EventLoop.h"
#include "LocalTestFiles.h"
#include "ScriptedRunner.h"
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "async/ManualClock.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/model/ErrorDescription.h"
#include "device/repository/ADBDeviceRepository.h"
#include "diagnostics/DiagnosticLogger.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Exercises ADBDeviceRepository's uploads and downloads, with a ScriptedRunner in place of adb and
// real files in a QTemporaryDir on the computer side. runner.during acts while a command runs: it
// writes what a pull would, reports push progress, or sleeps on a test's own ManualClock to hold a
// command open. runner.answer then decides each command's result. The repository's pollers sleep
// on the fixture's ManualClock, so measuring happens only when a test advances it. Tests check the
// recorded shell commands, the local files, the progress reports gathered by recorder() and the
// error thrown. settle() or QTest::qWaitFor waits out background work such as clean-ups and
// gallery scans.
const AndroidDevice phone{"SER1", "Pixel 7", AndroidDevice::State::connected,
                          ConnectionMethod::usb};
// The error expected when a copy comes out shorter than its source.
const DeviceRepositoryError incomplete =
    DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::incompleteTransfer);

// The gallery scan of the quoted paths, one after the other.
QString mediaScan(const QString& quotedPaths) {
    // For each path, asks the media provider to scan it. When the answer lacks the STREAM extra,
    // the script falls back to broadcasting a scan intent for every file below that path.
    return "for p in " + quotedPaths +
           "; do content call --uri content://media --method scan_file --arg \"$p\" 2>&1 | grep "
           "-q android.intent.extra.STREAM || find \"$p\" -type f | while IFS= read -r f; do am "
           "broadcast -a android.intent.action.MEDIA_SCANNER_SCAN_FILE -d \"file://$f\" >/dev/null "
           "2>&1; done; done";
}

// The command that checks copies and puts them in place; it says so when it has.
bool isReplacement(const QString& command) {
    // Recognised by the echo of its success marker.
    return command.contains("echo afm-placed");
}

// A phone on which every copy is complete and every other command succeeds silently.
ADBCommandResult placingAnswer(const QStringList& arguments) {
    return succeeded(isReplacement(shellCommandOf(arguments)) ? "afm-placed\n" : "");
}

// The look for leftovers of earlier transfers in a folder.
QString leftovers(const QString& quotedFolder) {
    // Prints the device's time first, then stats only names matching .afm-* or .*.afm-partial-*.
    // It prints nothing more when the folder is absent.
    return "echo \"$EPOCHREALTIME\"; [ ! -d " + quotedFolder + " ] || find -H " + quotedFolder +
           " -mindepth 1 -maxdepth 1 \\( -name '.afm-*' -o -name '.*.afm-partial-*' \\) -exec "
           "stat -c '%n//%A|%s|%Y' {} +";
}

bool isTree(const QString& command) {
    return command.startsWith("echo \"$EPOCHREALTIME\"; if [ -d");
}

// The tree below `r` (quoted), as the repository asks for it.
QString treeOf(const QString& r) {
    // Prints the device's time, then one of three endings: every item below r followed by
    // afm-folder, afm-other when r is not a folder, or afm-none when nothing is there. Each marker
    // comes last, so a cut listing lacks it.
    return "echo \"$EPOCHREALTIME\"; if [ -d " + r + " ]; then set -o pipefail; { { find -H " + r +
           R"( -mindepth 1 -print0 2>&1 >&3 3>&- || :; } | while IFS= read -r line; do )"
           R"(case $line in *': No such file or directory') ;; *) echo "$line" >&2; exit 1;; )"
           R"(esac; done; } 3>&1 | xargs -0 sh -c 'stat -c "$0" "$@" 2>/dev/null || { for f; )"
           R"(do shift; { [ -e "$f" ] || [ -L "$f" ]; } && set -- "$@" "$f"; done; [ $# -eq 0 ] )"
           R"(|| stat -c "$0" "$@" >/dev/null || { echo stat-failed; exit 255; }; }' )"
           R"('%n//%A|%s|%Y' || exit 1; echo afm-folder; elif [ -e )" +
           r + " ] || [ -L " + r + " ]; then echo afm-other; else echo afm-none; fi";
}

// t is the temporary copy, f the final name and b the backup. If f is gone but b exists, b is
// moved back to f; then t and b are removed. A swap interrupted after setting the old item aside
// thereby puts it back.
QString settlement(const QString& t, const QString& f, const QString& b) {
    return "if [ ! -e " + f + " ] && [ ! -L " + f + " ] && { [ -e " + b + " ] || [ -L " + b +
           " ]; }; then mv " + b + " " + f + " || exit 1; fi; rm -rf " + t + " " + b;
}

// Gives a local file a fixed time, so the skip decisions below depend on known numbers.
void setModificationTime(const QString& path, qint64 seconds) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(QDateTime::fromSecsSinceEpoch(seconds),
                                 QFileDevice::FileModificationTime));
}

// Returns the exception the task ended with, or a null pointer when it succeeded.
template <typename T> std::exception_ptr failureOf(const TaskHandle<T>& handle) {
    try {
        blockingWait(handle);
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Spawns the task so the handle overload can wait on it.
template <typename T> std::exception_ptr failureOf(Task<T> task) {
    return failureOf(spawn(std::move(task)));
}

// nullopt both for success and for failures of other types, such as a cancellation.
std::optional<DeviceRepositoryError> deviceError(const std::exception_ptr& failure) {
    try {
        if (failure) {
            std::rethrow_exception(failure);
        }
    } catch (const DeviceRepositoryError& error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

class ADBRepositoryTransfers : public ::testing::Test {
protected:
    void SetUp() override {
        // English is the default language, so error texts compare in English unless a test
        // switches language.
        ASSERT_TRUE(local.isValid());
        AppLanguageManager::shared().setCurrent(AppLanguage::english);
    }

    // The temporary device name the transfer chose, found in its push or pull.
    QString temporaryOf(const QString& command) const {
        for (const QStringList& call : runner.calls) {
            if (call.size() == 5 && call.at(2) == command) {
                return call.at(command == "push" ? 4 : 3);
            }
        }
        return {};
    }

    TransferProgressHandler recorder() {
        return [this](const TransferProgress& progress) { reports.append(progress); };
    }

    // runner, clock and owedCleanups are declared before repository, so all three exist when it is
    // built with them.
    FreshPreferences preferences;
    ScriptedRunner runner;
    // The repository's pollers sleep on this clock; it moves only when a test says so.
    ManualClock clock;
    // Holds owed.json, the file of clean-ups the repository could not run yet; it survives across
    // repositories built on the same path.
    QTemporaryDir owedCleanups;
    ADBDeviceRepository repository{runner, clock, owedCleanups.filePath("owed.json")};
    QTemporaryDir local;
    QList<TransferProgress> reports;
};

// An uppercase identifier shaped 8-4-4-4-12 at the very end of the string.
const QRegularExpression
    transferIdentifier("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$");

} // namespace

// After the push one command checks the copy and swaps it in; the gallery hears of it later.
TEST_F(ADBRepositoryTransfers, singleFileUploadPushesThenChecksAndSwapsInOneCommand) {
    const QString source = local.filePath("Mum's song.mp3");
    writeFile(source, "hello");
    // Delivers the push progress in two pieces, "[ 4" and "0%] …\r". The repository must join them
    // before reading 40%, which becomes 0.4.
    runner.during = [](QStringList arguments,
                       std::function<void(const QString&)> onOutput) -> Task<void> {
        if (arguments.at(2) == "push" && onOutput) {
            onOutput("[ 4");
            onOutput("0%] " + arguments.at(3) + "\r");
        }
        co_return;
    };
    runner.answer = placingAnswer;
    blockingWait(repository.upload(QUrl::fromLocalFile(source), "/sdcard/Music/", "it's.mp3", phone,
                                   std::nullopt, recorder()));

    // The push went to a hidden temporary name beside the target; its identifier then names the
    // backup too.
    const QString temporary = temporaryOf("push");
    ASSERT_TRUE(temporary.startsWith("/sdcard/Music/.afm-transfer-")) << temporary.toStdString();
    ASSERT_TRUE(transferIdentifier.match(temporary).hasMatch());
    const QString identifier = temporary.section("-transfer-", 1);
    // The push is the second call, after the look for leftovers.
    EXPECT_EQ(runner.calls.at(1), (QStringList{"-s", "SER1", "push", source, temporary}));
    const QStringList commands = runner.shellCommands();
    ASSERT_GE(commands.size(), 2);
    EXPECT_EQ(commands.at(0), leftovers("'/sdcard/Music/'"));
    const QString replacement = commands.at(1);
    EXPECT_TRUE(isReplacement(replacement));
    // One command mentions the temporary copy, the final quoted name and the backup sharing the
    // copy's identifier.
    for (const QString& path : {"'" + temporary + "'", QString(R"('/sdcard/Music/it'\''s.mp3')"),
                                "'/sdcard/Music/.afm-backup-" + identifier + "'"}) {
        EXPECT_TRUE(replacement.contains(path)) << path.toStdString();
    }
    // 0.4 from the push output, then 1.0 at the end, both labelled with the local file's name.
    EXPECT_EQ(reports, (QList<TransferProgress>{{0.4, "Mum's song.mp3"}, {1.0, "Mum's song.mp3"}}));
    // The gallery scan runs afterwards in the background, as the third shell command.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.shellCommands().size() == 3; }, 30000));
    EXPECT_EQ(runner.shellCommands().last(), mediaScan(R"('/sdcard/Music/it'\''s.mp3')"));
}

TEST_F(ADBRepositoryTransfers, aFailedSingleFileUploadRemovesItsCopyAndKeepsTheError) {
    struct Case {
        const char* reason;
        std::function<ADBCommandResult(const QString& shellCommand)> answer;
        DeviceRepositoryError error;
        bool swapped;
    };
    // Scripts only the replacement; every other command succeeds silently.
    const auto onReplacement = [](ADBCommandResult answer) {
        return [answer](const QString& command) {
            return isReplacement(command) ? answer : succeeded();
        };
    };
    const DeviceRepositoryError shortItem = DeviceRepositoryError::commandFailedOnItem(
        DeviceRepositoryError::Reason::incompleteTransfer, "a.bin");
    const DeviceRepositoryError lost =
        DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost);
    const Case cases[] = {
        {"push refused",
         [](const QString& command) {
             // The push is the only call without a shell command, so it is the one that fails
             // here.
             return command.isEmpty() ? failed(1, "adb: error: connect failed: closed\n")
                                      : succeeded();
         },
         DeviceRepositoryError::commandFailedWithOutput("adb: error: connect failed: closed\n"),
         false},
        {"the copy came out short", onReplacement(succeeded("afm-sizes\n4\n")), shortItem, true},
        {"the copy cannot be measured", onReplacement(succeeded("afm-sizes\n\n")), shortItem, true},
        {"the swap refused", onReplacement(failed(1, "mv: Read-only file system\n")),
         DeviceRepositoryError::commandFailedWithOutput("mv: Read-only file system\n"), true},
        {"the answer says something else", onReplacement(succeeded("afm-plac")), lost, true},
        {"the answer lists more sizes than copies", onReplacement(succeeded("afm-sizes\n5\n5\n")),
         lost, true},
    };
    const QString source = local.filePath("a.bin");
    writeFile(source, "hello");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        runner.calls.clear();
        runner.answer = [&](const QStringList& arguments) {
            return c.answer(shellCommandOf(arguments));
        };
        const auto failure = failureOf(repository.upload(QUrl::fromLocalFile(source), "/sdcard",
                                                         "a.bin", phone, std::nullopt, {}));
        // Waits for the background clean-up before its command is checked.
        settle();
        EXPECT_EQ(deviceError(failure), c.error);
        const QStringList commands = runner.shellCommands();
        ASSERT_FALSE(commands.isEmpty());
        const QString t = "'" + temporaryOf("push") + "'";
        const QString b =
            "'/sdcard/.afm-backup-" + temporaryOf("push").section("-transfer-", 1) + "'";
        // A swap that was tried may have been cut half way: the clean-up settles it.
        EXPECT_EQ(commands.last(), c.swapped ? settlement(t, "'/sdcard/a.bin'", b) : "rm -rf " + t);
        EXPECT_EQ(commands.filter("afm-placed").size(), c.swapped ? 1 : 0);
        // A failed upload asks for no gallery scan.
        EXPECT_TRUE(commands.filter("content call").isEmpty());
    }
}

TEST_F(ADBRepositoryTransfers, aCancelledUploadEndsItsPushAndStillCleansUp) {
    // A clock of its own keeps the push open until the test cancels.
    ManualClock adbClock;
    runner.during = [&](QStringList arguments, std::function<void(const QString&)>) -> Task<void> {
        if (arguments.at(2) == "push") {
            co_await adbClock.sleep(1h);
        }
    };
    const QString source = local.filePath("a.bin");
    writeFile(source, "hello");
    auto upload = spawn(repository.upload(QUrl::fromLocalFile(source), "/sdcard", "a.bin", phone,
                                          std::nullopt, {}));
    // The push is now asleep, so the cancellation lands mid-transfer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return adbClock.sleeperCount() == 1; }, 30000));
    upload.cancel();
    EXPECT_TRUE(isCancellation(failureOf(upload)));
    // The clean-up ran in a task of its own, untouched by the cancellation.
    EXPECT_EQ(runner.shellCommands(),
              (QStringList{leftovers("'/sdcard'"), "rm -rf '" + temporaryOf("push") + "'"}));
    // No poller is left sleeping on the repository's clock.
    EXPECT_EQ(clock.sleeperCount(), 0);
}

TEST_F(ADBRepositoryTransfers, mediaScansOnlyForSharedStorage) {
    const QString source = local.filePath("a.bin");
    writeFile(source, "hello");
    runner.answer = placingAnswer;
    // Of these four folders, only /data/local/tmp gets no gallery scan.
    for (const char* folder :
         {"/sdcard", "/storage/1234-ABCD/Music", "/data/local/tmp", "/sdcardx"}) {
        blockingWait(repository.upload(QUrl::fromLocalFile(source), folder, "a.bin", phone,
                                       std::nullopt, {}));
    }
    settle();
    const QString scans = runner.shellCommands().filter("content call").join("\n");
    for (const char* scanned :
         {"'/sdcard/a.bin'", "'/storage/1234-ABCD/Music/a.bin'", "'/sdcardx/a.bin'"}) {
        EXPECT_TRUE(scans.contains(scanned)) << scanned;
    }
    EXPECT_FALSE(scans.contains("/data/local/tmp"));
}

// The scan runs after the transfer has ended: a phone slow to scan, or one whose scan fails,
// neither holds the transfer up nor fails it. Scans asked for meanwhile share the next run.
TEST_F(ADBRepositoryTransfers, theGalleryScanNeitherDelaysNorFailsTheTransfer) {
    ManualClock adbClock;
    runner.during = [&](QStringList arguments, std::function<void(const QString&)>) -> Task<void> {
        if (shellCommandOf(arguments).contains("content call")) {
            co_await adbClock.sleep(1h);
        }
    };
    // Scans fail with an error, yet every transfer below must still succeed.
    runner.answer = [](const QStringList& arguments) {
        return shellCommandOf(arguments).contains("content call") ? failed(1, "error: closed\n")
                                                                  : placingAnswer(arguments);
    };
    for (const char* name : {"a.bin", "b.bin", "c.bin"}) {
        writeFile(local.filePath(name), "hello");
    }
    const TransferOutcome first = blockingWait(repository.upload(
        QUrl::fromLocalFile(local.filePath("a.bin")), "/sdcard", "a.bin", phone, std::nullopt, {}));
    // The first upload has returned while its scan is still held open.
    EXPECT_EQ(first.copied, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return adbClock.sleeperCount() == 1; }, 30000));
    // The scan of a.bin has not answered, yet two more transfers end.
    for (const char* name : {"b.bin", "c.bin"}) {
        const TransferOutcome outcome = blockingWait(repository.upload(
            QUrl::fromLocalFile(local.filePath(name)), "/sdcard", name, phone, std::nullopt, {}));
        EXPECT_EQ(outcome.copied, 1);
    }
    // Releasing the first scan starts the next. It covers b.bin and c.bin together because both
    // were asked for while the first ran.
    adbClock.advance(1h);
    ASSERT_TRUE(QTest::qWaitFor([&] { return adbClock.sleeperCount() == 1; }, 30000));
    EXPECT_EQ(
        runner.shellCommands().filter("content call"),
        (QStringList{mediaScan("'/sdcard/a.bin'"), mediaScan("'/sdcard/b.bin' '/sdcard/c.bin'")}));
    // Lets the second scan finish before the test ends.
    adbClock.advance(1h);
    settle();
}

// A scan under way when the app quits is cancelled, and the ones still waiting are skipped.
TEST_F(ADBRepositoryTransfers, galleryScansEndWithTheRepository) {
    ManualClock adbClock;
    runner.during = [&](QStringList arguments, std::function<void(const QString&)>) -> Task<void> {
        if (shellCommandOf(arguments).contains("content call")) {
            co_await adbClock.sleep(1h);
        }
    };
    runner.answer = placingAnswer;
    writeFile(local.filePath("a.bin"), "hello");
    // A second repository with its own owed file, so destroying it leaves the fixture's intact.
    auto quitting =
        std::make_unique<ADBDeviceRepository>(runner, clock, owedCleanups.filePath("quit.json"));
    for (const char* name : {"a.bin", "b.bin"}) {
        // Both uploads send the same local a.bin under two device names.
        blockingWait(quitting->upload(QUrl::fromLocalFile(local.filePath("a.bin")), "/sdcard", name,
                                      phone, std::nullopt, {}));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return adbClock.sleeperCount() == 1; }, 30000));
    // Destroying the repository ends the held scan, as the sleeper count dropping to zero shows.
    // b.bin's waiting scan never runs.
    quitting.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return adbClock.sleeperCount() == 0; }, 30000));
    settle();
    EXPECT_EQ(runner.shellCommands().filter("content call"),
              QStringList{mediaScan("'/sdcard/a.bin'")});
}

TEST_F(ADBRepositoryTransfers, folderUploadSkipsFilesAlreadyThereWithTheSameSizeAndTime) {
    const QString source = local.filePath("tree");
    writeFile(source + "/a.bin", "abc");
    // Locally a.bin has 3 bytes, sub/b.bin 4 and e is empty. The device lists a.bin with the same
    // size and a time one second later, and b.bin with 9 bytes. Only b.bin is sent.
    setModificationTime(source + "/a.bin", 1'683'626'400);
    writeFile(source + "/sub/b.bin", "abcd");
    QDir().mkpath(source + "/e");
    runner.answer = [](const QStringList& arguments) {
        const QString command = shellCommandOf(arguments);
        if (isTree(command)) {
            // The leading 100 is the device's time; folder e is absent, so it must be created.
            return succeeded("100\n/sdcard/X/tree/sub//drwxrwx--x|4096|1\n"
                             "/sdcard/X/tree/a.bin//-rw-rw----|3|1683626401\n"
                             "/sdcard/X/tree/sub/b.bin//-rw-rw----|9|1\n"
                             "afm-folder\n");
        }
        return placingAnswer(arguments);
    };
    blockingWait(repository.upload(QUrl::fromLocalFile(source), "/sdcard/X", "tree", phone,
                                   std::nullopt, recorder()));

    const QString staging = temporaryOf("push");
    ASSERT_TRUE(staging.startsWith("/sdcard/X/tree/.afm-staging-")) << staging.toStdString();
    // Files are pushed into a numbered subfolder of a staging folder inside the destination.
    ASSERT_TRUE(staging.endsWith("/1/"));
    const QString s = "'" + staging.chopped(1) + "'";
    const QString r = "'/sdcard/X/tree'";
    // Six commands: tree, leftovers, mkdir, replacement, staging removal and the gallery scan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.shellCommands().size() == 6; }, 30000));
    const QStringList commands = runner.shellCommands();
    // Tidying the destination's leftovers starts beside the folders' creation.
    EXPECT_EQ(commands.mid(0, 3), (QStringList{treeOf(r), leftovers("'/sdcard/X'"),
                                               "mkdir -p '/sdcard/X/tree/e' " + s +
                                                   " && cd '/sdcard/X/tree/e' && cd " + s}));
    EXPECT_TRUE(isReplacement(commands.at(3)));
    // The replacement runs inside the staging folder and stops at once if it cannot get there.
    EXPECT_TRUE(commands.at(3).startsWith("cd " + s + " || exit 1; "));
    EXPECT_TRUE(commands.at(3).contains("mv -f './b.bin' '/sdcard/X/tree/sub/'"));
    // section("/", 0, 4) of "/sdcard/X/tree/.afm-staging-ID/1/" gives
    // "/sdcard/X/tree/.afm-staging-ID", so the whole staging folder goes. The scan covers the
    // entire tree.
    EXPECT_EQ(commands.mid(4),
              (QStringList{"rm -rf '" + staging.section("/", 0, 4) + "'", mediaScan(r)}));
    qsizetype pushes = 0;
    for (const QStringList& call : runner.calls) {
        pushes += call.at(2) == "push" ? 1 : 0;
    }
    EXPECT_EQ(pushes, 1);
    // 3 of 7 bytes (3 + 4) are already counted once the skipped a.bin is settled. Then b.bin and
    // the folder report 1.0.
    EXPECT_EQ(reports,
              (QList<TransferProgress>{{3.0 / 7, "a.bin"}, {1.0, "b.bin"}, {1.0, "tree"}}));

    // Without the look at what is there nothing can be decided: the upload fails and copies
    // nothing.
    runner.calls.clear();
    // Without the listing, nothing can be compared, so the upload fails before any push.
    runner.answer = [](const QStringList& arguments) {
        return isTree(shellCommandOf(arguments)) ? failed(1, "find: Permission denied\n")
                                                 : succeeded();
    };
    const auto failure = failureOf(repository.upload(QUrl::fromLocalFile(source), "/sdcard/X",
                                                     "tree", phone, std::nullopt, {}));
    EXPECT_EQ(deviceError(failure),
              DeviceRepositoryError::commandFailedWithOutput("find: Permission denied\n"));
    for (const QStringList& call : runner.calls) {
        EXPECT_NE(call.at(2), "push");
    }
}

TEST_F(ADBRepositoryTransfers, aFailedFolderUploadCleansUpAndStillAnnouncesWhatArrived) {
    const QString source = local.filePath("tree");
    writeFile(source + "/a.bin", "abc");
    writeFile(source + "/b.bin", "abcd");
    runner.answer = [](const QStringList& arguments) {
        if (arguments.at(2) == "push") {
            return failed(1, "adb: error: failed to copy: closed\n");
        }
        // "afm-none" says the destination folder does not exist yet.
        return succeeded(isTree(shellCommandOf(arguments)) ? "1\nafm-none\n" : "");
    };
    const auto failure = failureOf(
        repository.upload(QUrl::fromLocalFile(source), "/sdcard", "tree", phone, std::nullopt, {}));
    EXPECT_EQ(deviceError(failure), DeviceRepositoryError::commandFailedWithOutput(
                                        "adb: error: failed to copy: closed\n"));
    // What was copied so far should show up in the gallery all the same.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return runner.shellCommands().last() == mediaScan("'/sdcard/tree'"); }, 30000));
    const QStringList commands = runner.shellCommands();
    EXPECT_TRUE(commands.at(commands.size() - 2).startsWith("rm -rf '/sdcard/tree/.afm-staging-"));
}

TEST_F(ADBRepositoryTransfers, singleFileDownloadMovesTheCopyIntoPlaceAndClearsItsFolder) {
    struct Case {
        const char* reason;
        QByteArray pulled;
        ADBCommandResult pullResult;
        std::optional<DeviceRepositoryError> error;
    };
    const Case cases[] = {
        {"complete copy", "new content", succeeded(), std::nullopt},
        {"pull refused", "", failed(1, "adb: error: remote object does not exist\n"),
         DeviceRepositoryError::commandFailedWithOutput(
             "adb: error: remote object does not exist\n")},
        {"short copy reported as success", "new", succeeded(), incomplete},
    };
    const QString destination = local.filePath("Downloads");
    // Size 11 is the length of "new content", which a complete pull must match.
    const DeviceFile file{"it's.jpg", "/sdcard/DCIM/it's.jpg", false, 11, {}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Rewritten for each case, so a failed case can be shown to leave the old file alone.
        writeFile(destination + "/renamed.jpg", "previous");
        runner.calls.clear();
        runner.during = [&](QStringList arguments,
                            std::function<void(const QString&)>) -> Task<void> {
            // Writes the pulled bytes into the pull's destination folder, element 4, under the
            // device name.
            if (arguments.at(2) == "pull" && !c.pulled.isEmpty()) {
                writeFile(arguments.at(4) + "/it's.jpg", c.pulled);
            }
            co_return;
        };
        runner.answer = [&](const QStringList& arguments) {
            const QString command = shellCommandOf(arguments);
            if (arguments.at(2) == "pull") {
                return c.pullResult;
            }
            // The stat answer reports 11 bytes. The 3-byte "new" therefore fails as incomplete.
            return succeeded("11|-rw-rw----|1683626400\n");
        };
        const auto failure = failureOf(repository.download(
            file, DownloadDestination::directory(QUrl::fromLocalFile(destination)), "renamed.jpg",
            phone, std::nullopt, {}));
        if (c.error) {
            EXPECT_EQ(deviceError(failure), *c.error);
            EXPECT_EQ(readFile(destination + "/renamed.jpg"), "previous");
        } else {
            EXPECT_FALSE(failure);
            EXPECT_EQ(readFile(destination + "/renamed.jpg"), "new content");
        }
        // Only the final file remains, so the temporary folder is removed on success and on
        // failure alike.
        EXPECT_EQ(entryNames(destination), QStringList{"renamed.jpg"});
        ASSERT_GE(runner.calls.size(), 2);
        // stat -L follows links, and its afm-end marker lets a cut answer be recognised.
        EXPECT_EQ(
            runner.calls.at(0),
            (QStringList{
                "-s", "SER1", "shell",
                R"({ stat -L -c '%s|%A|%Y' '/sdcard/DCIM/it'\''s.jpg' 2>/dev/null; } && echo afm-end)"}));
        EXPECT_EQ(runner.calls.at(1).mid(0, 4),
                  (QStringList{"-s", "SER1", "pull", "/sdcard/DCIM/it's.jpg"}));
        // The pull lands in a temporary folder inside the destination before its move into place.
        EXPECT_TRUE(runner.calls.at(1).at(4).startsWith(destination + "/.afm-transfer-"));
    }
}

// The computer refuses to put the copy in place (here a name longer than its file system takes,
// which no permission can lift): the alert reads a sentence about the item in the language of
// the moment, and the log a category of its own.
TEST_F(ADBRepositoryTransfers, aCopyTheComputerCannotPutInPlaceIsDescribedInBothLanguages) {
    const QString destination = local.filePath("Downloads");
    ASSERT_TRUE(QDir().mkpath(destination));
    // 300 characters, more than the local file system allows in a name.
    const QString name = QString(300, QLatin1Char('n'));
    const DeviceFile file{"a.jpg", "/sdcard/DCIM/a.jpg", false, 3, {}};
    runner.during = [](QStringList arguments, std::function<void(const QString&)>) -> Task<void> {
        if (arguments.at(2) == "pull") {
            writeFile(arguments.at(4) + "/a.jpg", "abc");
        }
        co_return;
    };
    runner.answer = [](const QStringList&) { return succeeded("3|-rw-rw----|1683626400\n"); };
    const auto failure = failureOf(
        repository.download(file, DownloadDestination::directory(QUrl::fromLocalFile(destination)),
                            name, phone, std::nullopt, {}));
    ASSERT_TRUE(failure);
    // The log category is fixed text, whatever the language.
    EXPECT_EQ(DiagnosticLogger::errorCategory(failure), "local_move_failed");
    AppLanguageManager::shared().setCurrent(AppLanguage::russian);
    EXPECT_EQ(errorDescription(failure), "Не удалось переместить «" + name + "» на место.");
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    EXPECT_EQ(errorDescription(failure), "“" + name + "” could not be moved into place.");
    // The pulled copy is not left behind either.
    EXPECT_EQ(entryNames(destination), QStringList{});
}

TEST_F(ADBRepositoryTransfers, folderDownloadSkipsFilesOfTheSameSizeAndTimeAndRefusesShortCopies) {
    const QString target = local.filePath("out");
    writeFile(target + "/album/same.jpg", "12345");
    setModificationTime(target + "/album/same.jpg", 1'683'626'400);
    writeFile(target + "/album/changed.jpg", "old");
    // The trailing slash is dropped: the tree command names '/sdcard/album'.
    const DeviceFile album{"album", "/sdcard/album/", true, std::nullopt, {}};
    QByteArray shortCopy;
    runner.during = [&](QStringList arguments, std::function<void(const QString&)>) -> Task<void> {
        if (arguments.at(2) == "pull") {
            // For a multi-file pull, elements 3 up to the last minus one are the sources and the
            // last is the destination. short.jpg receives shortCopy.
            for (const QString& source : arguments.mid(3, arguments.size() - 4)) {
                writeFile(arguments.last() + "/" + source.section('/', -1),
                          source.endsWith("short.jpg") ? shortCopy : "abcdef");
            }
        }
        co_return;
    };
    runner.answer = [](const QStringList&) {
        // same.jpg matches the local file's 5 bytes, and its time is one second earlier, yet it is
        // skipped. changed.jpg is pulled because its size differs. The "../" item lies outside the
        // folder and must never be written. The staging folder is this app's own and is not
        // downloaded.
        return succeeded("1\n/sdcard/album/same.jpg//-rw-rw----|5|1683626399\n"
                         "/sdcard/album/changed.jpg//-rw-rw----|6|1\n"
                         "/sdcard/album/deep//drwxrwx--x|4096|1\n"
                         "/sdcard/album/deep/short.jpg//-rw-rw----|6|1\n"
                         "/sdcard/album/../escape.jpg//-rw-rw----|1|1\n"
                         "/sdcard/album/.afm-staging-00000000-0000-0000-0000-000000000000//"
                         "drwxrwx--x|1|1\n"
                         "afm-folder\n");
    };
    shortCopy = "abcdef";
    blockingWait(repository.download(album,
                                     DownloadDestination::directory(QUrl::fromLocalFile(target)),
                                     "album", phone, std::nullopt, recorder()));
    const QString r = "'/sdcard/album'";
    // The tree listing is the only shell command; the pulled sizes come from it.
    EXPECT_EQ(runner.shellCommands(), QStringList{treeOf(r)});
    QList<QStringList> pulled;
    for (const QStringList& call : runner.calls) {
        if (call.at(2) == "pull") {
            pulled.append(call.mid(3, call.size() - 4));
        }
    }
    // Files of different folders with different names share one pull.
    EXPECT_EQ(pulled,
              (QList<QStringList>{{"/sdcard/album/changed.jpg", "/sdcard/album/deep/short.jpg"}}));
    EXPECT_EQ(readFile(target + "/album/changed.jpg"), "abcdef");
    EXPECT_EQ(readFile(target + "/album/same.jpg"), "12345");
    // The entry that climbs out of the folder was not written beside it.
    EXPECT_FALSE(QFileInfo::exists(local.filePath("escape.jpg")));
    // The staging folder did not turn up locally.
    EXPECT_EQ(entryNames(target + "/album"), (QStringList{"changed.jpg", "deep", "same.jpg"}));
    EXPECT_EQ(reports.last(), (TransferProgress{1.0, "album"}));

    // A copy shorter than the device's file fails the transfer and is not kept.
    QFile::remove(target + "/album/deep/short.jpg");
    shortCopy = "abc";
    reports.clear();
    const auto failure = failureOf(
        repository.download(album, DownloadDestination::directory(QUrl::fromLocalFile(target)),
                            "album", phone, std::nullopt, {}));
    EXPECT_EQ(deviceError(failure), incomplete);
    // The short copy was discarded.
    EXPECT_EQ(entryNames(target + "/album/deep"), QStringList{});
    EXPECT_EQ(entryNames(target + "/album"), (QStringList{"changed.jpg", "deep", "same.jpg"}));
}

TEST_F(ADBRepositoryTransfers, pollersReportTheMeasuredCopyOnTheirPeriod) {
    ManualClock adbClock;
    runner.during = [&](QStringList arguments, std::function<void(const QString&)>) -> Task<void> {
        if (arguments.at(2) == "push") {
            co_await adbClock.sleep(1s);
        }
    };
    runner.answer = [](const QStringList& arguments) {
        const QString command = shellCommandOf(arguments);
        if (command.startsWith("du")) {
            return succeeded("1\t/sdcard/.afm-transfer-x\n");
        }
        return placingAnswer(arguments);
    };
    const QString source = local.filePath("a.bin");
    writeFile(source, "hello");
    // 2048 is the expected size the poller measures progress against.
    auto upload = spawn(repository.upload(QUrl::fromLocalFile(source), "/sdcard", "a.bin", phone,
                                          2048, recorder()));
    // The poller is asleep on the repository's clock while the push is held open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.sleeperCount() == 1; }, 30000));
    const qsizetype before = runner.shellCommands().size();
    // Not yet a whole period: nothing is measured.
    clock.advance(400ms);
    QCoreApplication::processEvents();
    EXPECT_EQ(runner.shellCommands().size(), before);
    clock.advance(50ms);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.isEmpty(); }, 30000));
    EXPECT_EQ(runner.shellCommands().mid(before),
              QStringList{"du -sk '" + temporaryOf("push") + "' 2>/dev/null"});
    // 1 KiB of an expected 2 KiB.
    EXPECT_EQ(reports, (QList<TransferProgress>{{0.5, std::nullopt}}));
    adbClock.advance(1s);
    blockingWait(upload);
    EXPECT_EQ(reports.last(), (TransferProgress{1.0, "a.bin"}));
    // The poller ended with the transfer.
    EXPECT_EQ(clock.sleeperCount(), 0);
}

TEST_F(ADBRepositoryTransfers, aTransferWithoutAKnownSizeRunsNoPoller) {
    const QString source = local.filePath("empty.bin");
    // An empty file with no expected size: the only report is the final one.
    writeFile(source, {});
    runner.answer = placingAnswer;
    auto upload = spawn(repository.upload(QUrl::fromLocalFile(source), "/sdcard", "empty.bin",
                                          phone, std::nullopt, recorder()));
    blockingWait(upload);
    EXPECT_EQ(reports, (QList<TransferProgress>{{1.0, "empty.bin"}}));
    EXPECT_EQ(clock.sleeperCount(), 0);
}

// adb reports success for a shell whose connection dropped, with whatever output had arrived.
TEST_F(ADBRepositoryTransfers, aCutTreeListingIsNotTakenForTheWholeTree) {
    struct Case {
        const char* title;
        const char* output;
    };
    const Case cases[] = {
        {"nothing arrived", ""},
        {"cut between records", "1\n/sdcard/album/a.jpg//-rw-rw----|6|1\n"},
        {"cut inside a record", "1\n/sdcard/album/a.jpg//-rw-rw----|6|1\n/sdcard/alb"},
        {"cut before the marker", "1\n/sdcard/album/a.jpg//-rw-rw----|6|1\nafm-folder\n"},
    };
    const DeviceFile album{"album", "/sdcard/album", true, std::nullopt, {}};
    runner.cutAnswers = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        runner.calls.clear();
        const QByteArray output = c.output;
        runner.answer = [output](const QStringList&) { return succeeded(output); };
        const QString target = local.filePath(c.title);
        const auto failure = failureOf(
            repository.download(album, DownloadDestination::directory(QUrl::fromLocalFile(target)),
                                "album", phone, std::nullopt, {}));
        EXPECT_EQ(deviceError(failure), DeviceRepositoryError::commandFailed(
                                            DeviceRepositoryError::Reason::connectionLost));
        for (const QStringList& call : runner.calls) {
            EXPECT_NE(call.at(2), "pull");
        }
    }
}

// The removal of a failed transfer's copy cannot reach a phone that went away: it is owed, kept
// on disk, and runs first when the phone answers again, also after a restart of the app.
TEST_F(ADBRepositoryTransfers, aCleanUpThatCannotReachThePhoneIsOwedUntilItAnswersAgain) {
    const QString source = local.filePath("a.bin");
    writeFile(source, "hello");
    runner.answer = [](const QStringList& arguments) {
        // Both the push and the removal of its copy fail, so the removal is owed.
        if (arguments.at(2) == "push" || shellCommandOf(arguments).startsWith("rm")) {
            return failed(1, "error: closed\n");
        }
        return succeeded();
    };
    EXPECT_TRUE(failureOf(repository.upload(QUrl::fromLocalFile(source), "/sdcard", "a.bin", phone,
                                            std::nullopt, {})));
    const QString owed = "rm -rf '" + temporaryOf("push") + "'";

    // A second repository on the same owed.json stands in for a restart.
    ADBDeviceRepository restarted{runner, clock, owedCleanups.filePath("owed.json")};
    runner.answer = placingAnswer;
    // Each runs the owed removal before its own work, the restarted one reading it from disk.
    for (ADBDeviceRepository* app : {&restarted, &repository}) {
        runner.calls.clear();
        blockingWait(app->listFiles("/sdcard/Music", phone));
        EXPECT_EQ(runner.shellCommands().value(0), owed);
    }
    // Settled: nothing is owed any more.
    runner.calls.clear();
    blockingWait(
        restarted.upload(QUrl::fromLocalFile(source), "/sdcard", "a.bin", phone, std::nullopt, {}));
    // Once settled, an upload begins with its own look for leftovers.
    EXPECT_EQ(runner.shellCommands().value(0), leftovers("'/sdcard'"));
    ADBDeviceRepository later{runner, clock, owedCleanups.filePath("owed.json")};
    runner.calls.clear();
    blockingWait(later.listFiles("/sdcard", phone));
    // The upload's gallery scan runs in the background and may come in between.
    QStringList commands = runner.shellCommands();
    commands.removeAll(mediaScan("'/sdcard/a.bin'"));
    // One command besides the scan: the listing alone, with nothing owed.
    EXPECT_EQ(commands.size(), 1) << commands.join("\n").toStdString();
}

// Only this app's temporary items that nobody has written to for a while go; backups (which may
// hold the only copy of a previous item) and anything else stay.
TEST_F(ADBRepositoryTransfers, aTransferTidiesLeftoversOfEarlierTransfersInItsFolder) {
    const QString source = local.filePath("a.bin");
    writeFile(source, "hello");
    // 35 characters; each record appends one digit to finish the identifier.
    const QString id = "0123ABCD-0000-4000-8000-00000000000";
    runner.answer = [&](const QStringList& arguments) {
        const QString command = shellCommandOf(arguments);
        if (command.startsWith("echo")) {
            // The device's time is 1000.5. Items last written at 100 and 200 go. The partial copy
            // written at 990 stays, as do the backup and the name without an identifier.
            return succeeded(("1000.5\n/sdcard/.afm-transfer-" + id + "1//-rw-rw----|5|100\n" +
                              "/sdcard/.afm-staging-" + id + "2//drwxrwx--x|5|100\n" +
                              "/sdcard/.IMG\n1.jpg.afm-partial-" + id + "3//-rw-rw----|5|200\n" +
                              "/sdcard/.afm-backup-" + id + "4//-rw-rw----|5|100\n" +
                              "/sdcard/.x.afm-partial-" + id + "5//-rw-rw----|5|990\n" +
                              "/sdcard/.afm-transfer-notes//-rw-rw----|5|100\n")
                                 .toUtf8());
        }
        return placingAnswer(arguments);
    };
    blockingWait(repository.upload(QUrl::fromLocalFile(source), "/sdcard", "a.bin", phone,
                                   std::nullopt, {}));
    EXPECT_EQ(runner.shellCommands().at(1), "rm -rf '/sdcard/.afm-transfer-" + id +
                                                "1' '/sdcard/.afm-staging-" + id +
                                                "2' '/sdcard/.IMG\n1.jpg.afm-partial-" + id + "3'");
}

TEST_F(ADBRepositoryTransfers, aPhoneWithoutADigestToolCopiesUnverifiedAndSaysSo) {
    const QString source = local.filePath("tree");
    writeFile(source + "/a.bin", "abc");
    runner.answer = [](const QStringList& arguments) {
        const QString command = shellCommandOf(arguments);
        if (isTree(command)) {
            // The destination does not exist, so a.bin is copied.
            return succeeded("100\nafm-none\n");
        }
        // The probe for sha256sum, sha1sum and md5sum finds none.
        return placingAnswer(arguments);
    };
    // With verification on, the phone is probed once for a digest tool. Finding none, the upload
    // copies without checking and sets verificationUnavailable.
    repository.setVerifiesCopies(true);
    const TransferOutcome outcome = blockingWait(repository.upload(
        QUrl::fromLocalFile(source), "/sdcard/X", "tree", phone, std::nullopt, {}));
    EXPECT_TRUE(outcome.verificationUnavailable);
    EXPECT_EQ(outcome.verified, 0);
    EXPECT_EQ(outcome.copied, 1);
    EXPECT_EQ(runner.shellCommands().filter("command -v").size(), 1);
    EXPECT_TRUE(runner.shellCommands().filter("sum <").isEmpty());
}
