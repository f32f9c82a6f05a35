// The adb repository's discovery and file operations over a scripted runner: the exact
// argument lists, the reading of the answers and every branch of status checking.
#include "ScriptedRunner.h"
#include "adb/ADBLaunchError.h"
#include "async/BlockingWait.h"
#include "async/Clock.h"
#include "device/model/DeviceRepositoryError.h"
#include "device/repository/ADBDeviceRepository.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <gtest/gtest.h>

namespace {

// Drives ADBDeviceRepository through a ScriptedRunner and checks two things: the argument lists
// recorded in runner.calls, and the values or DeviceRepositoryError each operation yields. Each
// test first sets runner.answer, and sometimes cutAnswers or features. It then starts a repository
// method and waits on its Task with blockingWait. Case tables loop under SCOPED_TRACE and clear
// runner.calls first, so each case is compared only with its own runs. The two devices are the
// shared inputs: the USB one is addressed by serial, the Wi-Fi one by host:port.
const AndroidDevice usbDevice{"SER1", "Pixel 7", AndroidDevice::State::connected,
                              ConnectionMethod::usb};
const AndroidDevice wifiDevice{"10.0.0.5:5555", "10.0.0.5", AndroidDevice::State::connected,
                               ConnectionMethod::wifi};

// A shell run whose answer counts only when it ends with the marker.
QStringList shell(const QString& command) {
    // Fixes the serial to SER1, so it only matches runs aimed at usbDevice. withMarker wraps the
    // command so that a whole answer can be told from a cut one.
    return {"-s", "SER1", "shell", withMarker(command)};
}

// The name is the last path segment: "/sdcard/a b.jpg" gives "a b.jpg". The last two fields stay
// empty, so only the path and the folder flag matter.
DeviceFile file(const QString& path, bool isDirectory = false) {
    return {path.section('/', -1), path, isDirectory, std::nullopt, std::nullopt};
}

// Awaits an operation for its effects only.
template <typename T> Task<void> discarded(Task<T> task) {
    // Lets the argument-list table hold operations with different result types behind one
    // Task<void> signature. Exceptions still reach blockingWait.
    co_await std::move(task);
}

// Returns the DeviceRepositoryError the task threw; exceptions of any other type propagate out of
// the test.
template <typename T> DeviceRepositoryError deviceErrorOf(Task<T> task) {
    try {
        blockingWait(std::move(task));
    } catch (const DeviceRepositoryError& error) {
        return error;
    }
    // A task that succeeds marks the test failed. noDevice() is returned only so the function has
    // a value.
    ADD_FAILURE() << "the operation did not fail with a DeviceRepositoryError";
    return DeviceRepositoryError::noDevice();
}

// runner is declared before repository, so it already exists when the repository is handed a
// reference to it. The third constructor argument is empty here, while the transfer tests give it
// a file for owed clean-ups.
class ADBRepositoryOperations : public ::testing::Test {
protected:
    ScriptedRunner runner;
    ADBDeviceRepository repository{runner, steadyClock(), QString()};
    FreshPreferences preferences;
};

} // namespace

TEST_F(ADBRepositoryOperations, runsExactlyTheseArgumentLists) {
    struct Case {
        const char* operation;
        std::function<Task<void>(ADBDeviceRepository&)> run;
        QList<QStringList> calls;
    };
    // The shell single-quoted form of "/sdcard/Mum's photos". The apostrophe becomes '\'': close
    // the quote, an escaped quote, reopen.
    const QString q = R"('/sdcard/Mum'\''s photos')";
    // Prints each path, then "//", then mode, size and time, so a record's path ends at the first
    // "//". When stat over all paths fails, the script keeps only the paths that still exist or
    // are links and stats them again. If even that fails, it prints stat-failed and exits 255.
    const QString statSurvivors =
        R"('stat -c "$0" "$@" 2>/dev/null || { for f; do shift; { [ -e "$f" ] || [ -L "$f" ]; } )"
        R"(&& set -- "$@" "$f"; done; [ $# -eq 0 ] || stat -c "$0" "$@" >/dev/null || )"
        R"({ echo stat-failed; exit 255; }; }' '%n//%A|%s|%Y')";
    // find's standard error goes through a loop that drops "No such file or directory" lines, from
    // items that vanish mid-listing, and turns any other complaint into exit 1. Standard output
    // bypasses the loop through descriptor 3.
    const QString complaintsJudged =
        R"( 2>&1 >&3 3>&- || :; } | while IFS= read -r line; do case $line in *': No such file )"
        R"(or directory') ;; *) echo "$line" >&2; exit 1;; esac; done; } 3>&1)";
    // The cd comes first, so a missing folder fails the run instead of listing as empty. The
    // /dev/null probe picks find -printf where supported and find -print0 piped to stat otherwise.
    // Because find skips links, the trailing glob loop stats links whose targets exist separately,
    // hidden names included through .[!.]* and ..?*.
    const QString listing =
        "set -o pipefail; cd " + q +
        " || exit 1; if find /dev/null -maxdepth 0 -printf '' 2>/dev/null; then { { find -H " + q +
        R"( -mindepth 1 -maxdepth 1 ! -type l -printf '%p//%M|%s|%T@\n')" + complaintsJudged +
        "; else { { find -H " + q + " -mindepth 1 -maxdepth 1 ! -type l -print0" +
        complaintsJudged + " | xargs -0 sh -c " + statSurvivors +
        "; fi || exit 1; set --; for f in " + q + "/* " + q + "/.[!.]* " + q +
        R"(/..?*; do [ -L "$f" ] && [ -e "$f" ] && set -- "$@" "$f"; done; )"
        "[ $# -eq 0 ] || sh -c " +
        statSurvivors + R"( "$@")";
    // Also pinned here: createFolder joins "/sdcard/" and the name with a single slash and follows
    // mkdir -p with a cd into the new folder. A USB disconnect and an empty totalSize start no run
    // at all.
    const Case cases[] = {
        {"devices", [](auto& r) { return discarded(r.devices()); }, {{"devices", "-l"}}},
        {"connect",
         [](auto& r) { return discarded(r.connect("10.0.0.5", "5555")); },
         {{"connect", "10.0.0.5:5555"}}},
        {"disconnect over Wi-Fi",
         [](auto& r) { return discarded(r.disconnect(wifiDevice)); },
         {{"disconnect", "10.0.0.5:5555"}}},
        {"disconnect over USB runs nothing",
         [](auto& r) { return discarded(r.disconnect(usbDevice)); },
         {}},
        {"fetchDeviceInfo",
         [](auto& r) { return discarded(r.fetchDeviceInfo(usbDevice)); },
         {shell(R"x(printf '%s\n%s\n' "$(getprop ro.product.model)" )x"
                R"x("$(getprop ro.build.version.release)")x"),
          shell("dumpsys battery"), shell("df -k /sdcard | tail -n 1")}},
        {"directoryExists",
         [](auto& r) { return discarded(r.directoryExists("/sdcard/Mum's photos", usbDevice)); },
         {shell(R"(if [ -d '/sdcard/Mum'\''s photos' ]; then echo afm-yes; fi)")}},
        {"listFiles",
         [](auto& r) { return discarded(r.listFiles("/sdcard/Mum's photos", usbDevice)); },
         {shell(listing)}},
        {"totalSize of files and folders",
         [](auto& r) {
             // Files and folders alike are measured by one du -sk over all quoted paths, with
             // standard error discarded.
             return discarded(
                 r.totalSize({file("/sdcard/a b.jpg"), file("/sdcard/it's", true)}, usbDevice));
         },
         {shell(R"(du -sk '/sdcard/a b.jpg' '/sdcard/it'\''s' 2>/dev/null)")}},
        {"totalSize of nothing runs nothing",
         [](auto& r) { return discarded(r.totalSize({}, usbDevice)); },
         {}},
        {"availableSpace",
         [](auto& r) { return discarded(r.availableSpace("/sdcard/Music", usbDevice)); },
         {shell("df -k '/sdcard/Music' 2>/dev/null | tail -n 1")}},
        {"readFilePrefix reads through exec-out",
         [](auto& r) {
             // exec-out carries the bytes without the shell protocol, which keeps binary content
             // intact. The script uses head -c where it works and dd otherwise, and afm-end
             // follows only a successful read.
             return discarded(r.readFilePrefix(file("/sdcard/DCIM/-1.jpg"), 65536, usbDevice));
         },
         {{"-s", "SER1", "exec-out",
           "{ if head -c 0 /dev/null; then head -c 65536 '/sdcard/DCIM/-1.jpg'; else dd "
           "if='/sdcard/DCIM/-1.jpg' bs=65536 count=1; fi; } 2>/dev/null && echo afm-end"}}},
        {"readFilePrefix of a folder runs nothing",
         [](auto& r) {
             // A folder and a zero-byte request both return without contacting the device.
             return discarded(r.readFilePrefix(file("/sdcard/DCIM", true), 65536, usbDevice));
         },
         {}},
        {"readFilePrefix of no bytes runs nothing",
         [](auto& r) { return discarded(r.readFilePrefix(file("/sdcard/a.jpg"), 0, usbDevice)); },
         {}},
        {"readFileRange moves one open file to the offset, then reads blocks and the rest",
         [](auto& r) {
             // The worked split: offset 70000 and length 131077 = 2 × 65536 + 5. The first dd
             // moves the shared input offset with count=0, then two 65536-byte blocks and one
             // 5-byte block follow. All three dd calls read one redirected file, so each continues
             // where the previous stopped.
             return discarded(r.readFileRange(file("/sdcard/it's.jpg"), 70000, 131077, usbDevice));
         },
         {{"-s", "SER1", "exec-out",
           "{ { dd bs=1 skip=70000 count=0 && dd bs=65536 count=2 && dd bs=5 count=1; } "
           "<'/sdcard/it'\\''s.jpg'; } 2>/dev/null && echo afm-end"}}},
        {"readFileRange before the start runs nothing",
         [](auto& r) {
             // A negative offset is refused before any command is built.
             return discarded(r.readFileRange(file("/sdcard/a.jpg"), -1, 10, usbDevice));
         },
         {}},
        {"createFolder joins with one slash",
         [](auto& r) { return discarded(r.createFolder("Новая | папка", "/sdcard/", usbDevice)); },
         {shell("mkdir -p '/sdcard/Новая | папка' && cd '/sdcard/Новая | папка'")}},
        {"deleteItem of a file",
         [](auto& r) { return discarded(r.deleteItem(file("/sdcard/-rf"), usbDevice)); },
         {shell("rm -f '/sdcard/-rf'")}},
        {"deleteItem of a folder",
         [](auto& r) {
             // Folders are removed with rm -rf and files with rm -f. Because the whole path is
             // quoted, a name such as "-rf" stays a path.
             return discarded(r.deleteItem(file("/sdcard/Mum's photos", true), usbDevice));
         },
         {shell(R"(rm -rf '/sdcard/Mum'\''s photos')")}},
    };
    // Only connect needs words in its answer, since without "connected" it fails (see
    // connectOutcomes). Every other command gets an empty success.
    runner.answer = [](const QStringList& arguments) {
        return succeeded(arguments.first() == "connect" ? "connected to 10.0.0.5:5555\n" : "");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.operation);
        // Clearing first lets an empty expected list prove that the operation ran nothing.
        runner.calls.clear();
        blockingWait(c.run(repository));
        EXPECT_EQ(runner.calls, c.calls);
    }
}

TEST_F(ADBRepositoryOperations, renameTestsTheNewNameThenMoves) {
    struct Case {
        const char* reason;
        QByteArray existsAnswer;
        ADBCommandResult moveResult;
        QStringList commands;
        std::optional<DeviceRepositoryError> error;
    };
    // The probe checks the full new path and prints afm-yes when the name is taken.
    const QString test = R"(if [ -e '/sdcard/DCIM/Mum'\''s IMG_2.jpg' ]; then echo afm-yes; fi)";
    const QString move = R"(mv '/sdcard/DCIM/IMG_1.jpg' '/sdcard/DCIM/Mum'\''s IMG_2.jpg')";
    const Case cases[] = {
        {"free name", "", succeeded(), {test, move}, std::nullopt},
        {"taken name: no move",
         "afm-yes\n",
         succeeded(),
         {test},
         DeviceRepositoryError::itemAlreadyExists()},
        {"move refused",
         "",
         failed(1, "mv: Permission denied\n"),
         {test, move},
         DeviceRepositoryError::commandFailedWithOutput("mv: Permission denied\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        runner.calls.clear();
        // The probe is told apart by its prefix; everything else is the mv. Capturing c by
        // reference holds because the lambda is used only within this iteration.
        runner.answer = [&](const QStringList& arguments) {
            return shellCommandOf(arguments).startsWith("if [ -e") ? succeeded(c.existsAnswer)
                                                                   : c.moveResult;
        };
        auto rename =
            repository.renameItem(file("/sdcard/DCIM/IMG_1.jpg"), "Mum's IMG_2.jpg", usbDevice);
        // In the taken-name case the commands end with the probe, which shows that no mv is
        // attempted.
        if (c.error) {
            EXPECT_EQ(deviceErrorOf(std::move(rename)), *c.error);
        } else {
            blockingWait(std::move(rename));
        }
        EXPECT_EQ(runner.shellCommands(), c.commands);
    }
}

TEST_F(ADBRepositoryOperations, statusCheckingTakesTheToolsOwnWords) {
    struct Case {
        const char* reason;
        ADBCommandResult result;
        std::optional<QString> message;
    };
    // Exit status 0 succeeds even with text on standard error. Otherwise the message is standard
    // error, untrimmed. It falls back to standard output when standard error is empty or not valid
    // text, and is empty when both are. A negative status counts like any non-zero one.
    const Case cases[] = {
        {"success", succeeded("ignored"), std::nullopt},
        {"success with complaints on standard error", failed(0, "warning: x\n"), std::nullopt},
        {"error output first, untrimmed", failed(1, "error: device offline\n", "out"),
         "error: device offline\n"},
        {"standard output when the error output is empty", failed(1, "", "mkdir: failed\n"),
         "mkdir: failed\n"},
        {"standard output when the error output is not text", failed(1, "\xff\xfe", "out"), "out"},
        {"nothing at all", failed(255, ""), ""},
        {"a negative status", failed(-1, "killed"), "killed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // createFolder serves as the probe because its outcome depends on the run's status alone.
        runner.answer = [&](const QStringList&) { return c.result; };
        auto create = repository.createFolder("x", "/sdcard", usbDevice);
        if (c.message) {
            EXPECT_EQ(deviceErrorOf(std::move(create)),
                      DeviceRepositoryError::commandFailedWithOutput(*c.message));
        } else {
            blockingWait(std::move(create));
        }
    }
}

TEST_F(ADBRepositoryOperations, onlyTotalSizeAndDisconnectTakeAFailedRunForAnAnswer) {
    runner.answer = [](const QStringList&) { return failed(1, "error: device 'SER1' not found"); };
    // directoryExists reports a failed run as the tool's own error.
    EXPECT_EQ(deviceErrorOf(repository.directoryExists("/sdcard/DCIM", usbDevice)),
              DeviceRepositoryError::commandFailedWithOutput("error: device 'SER1' not found"));
    // totalSize reads a failed run as "size unknown", and disconnect finishes without throwing.
    EXPECT_EQ(blockingWait(repository.totalSize({file("/sdcard/gone")}, usbDevice)), std::nullopt);
    blockingWait(repository.disconnect(wifiDevice));

    runner.answer = [](const QStringList&) { return succeeded(); };
    // Existence is true only when the output carries afm-yes; an empty success means false.
    EXPECT_FALSE(blockingWait(repository.directoryExists("/sdcard/DCIM", usbDevice)));
    runner.answer = [](const QStringList&) { return succeeded("afm-yes\n"); };
    EXPECT_TRUE(blockingWait(repository.directoryExists("/sdcard/DCIM", usbDevice)));
}

// adb ends a shell whose connection dropped with status 0 and whatever had arrived: without the
// end marker no answer is believed.
TEST_F(ADBRepositoryOperations, aCutAnswerIsAnErrorNeverAWrongAnswer) {
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    const DeviceRepositoryError cut =
        DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost);
    // The runner now drops the end marker, so even the "afm-yes" answer below must not be
    // believed.
    runner.cutAnswers = true;
    runner.answer = [](const QStringList&) { return succeeded("afm-yes\n"); };
    EXPECT_EQ(deviceErrorOf(repository.directoryExists("/sdcard/DCIM", usbDevice)), cut);
    EXPECT_EQ(deviceErrorOf(repository.renameItem(file("/sdcard/a"), "b", usbDevice)), cut);
    EXPECT_EQ(deviceErrorOf(repository.createFolder("x", "/sdcard", usbDevice)), cut);
    EXPECT_EQ(deviceErrorOf(repository.deleteItem(file("/sdcard/a"), usbDevice)), cut);
    EXPECT_EQ(deviceErrorOf(repository.listFiles("/sdcard", usbDevice)), cut);
    EXPECT_EQ(deviceErrorOf(repository.availableSpace("/sdcard", usbDevice)), cut);
    // totalSize again yields nullopt rather than an error, in line with how it treats failed runs.
    runner.answer = [](const QStringList&) { return succeeded("12\t/sdcard/a\n"); };
    EXPECT_EQ(blockingWait(repository.totalSize({file("/sdcard/a")}, usbDevice)), std::nullopt);
}

TEST_F(ADBRepositoryOperations, aDeviceWithoutTheShellProtocolIsRefusedNamingAndroid7) {
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    // The feature list lacks shell_v2, so both operations are refused before anything runs on the
    // device.
    runner.features = "cmd\nstat_v2\n";
    EXPECT_EQ(
        deviceErrorOf(repository.listFiles("/sdcard", usbDevice)),
        DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::unsupportedAndroid));
    // The upload is refused before its local source is looked at, which is why a nonexistent path
    // is enough here.
    EXPECT_EQ(
        deviceErrorOf(repository.upload(QUrl::fromLocalFile("/nonexistent"), "/sdcard", "a",
                                        usbDevice, std::nullopt, {})),
        DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::unsupportedAndroid));
    // Nothing ran on the device.
    EXPECT_TRUE(runner.calls.isEmpty());
    // With shell_v2 listed, the listing runs, and its empty answer gives an empty list.
    runner.features = "shell_v2\n";
    EXPECT_TRUE(blockingWait(repository.listFiles("/sdcard", usbDevice)).isEmpty());
}

// A selection of thousands of items is measured in several commands, none beyond adb's limit.
TEST_F(ADBRepositoryOperations, totalSizeOfManyItemsStaysWithinTheCommandLimit) {
    QList<DeviceFile> files;
    // 2500 long paths together exceed what one command may carry, which forces the repository to
    // split them.
    for (int index = 0; index < 2500; ++index) {
        files.append(file(QStringLiteral("/sdcard/DCIM/Camera/IMG_20240601_%1.jpg").arg(index)));
    }
    // Answers one 2 KiB line per path the command mentions. However the paths are split, the sum
    // is 2500 × 2 × 1024 = 5,120,000 bytes.
    runner.answer = [](const QStringList& arguments) {
        const qsizetype paths = shellCommandOf(arguments).count("/sdcard/DCIM");
        QByteArray output;
        for (qsizetype index = 0; index < paths; ++index) {
            output += "2\t/sdcard/x\n";
        }
        return succeeded(output);
    };
    EXPECT_EQ(blockingWait(repository.totalSize(files, usbDevice)), 2500 * 2 * 1024);
    EXPECT_GT(runner.calls.size(), 1);
    for (const QStringList& call : runner.calls) {
        // Element 3 is the shell command; each must stay below 64 KiB once UTF-8 encoded.
        EXPECT_LT(call.at(3).toUtf8().size(), 64 * 1024);
    }
}

TEST_F(ADBRepositoryOperations, theRunnersLaunchFailuresBecomeAnUnavailableADB) {
    const std::exception_ptr launchFailures[] = {
        std::make_exception_ptr(ADBLaunchError::executableMissing()),
        std::make_exception_ptr(ADBLaunchError::launchRefused(ProcessLaunchError(
            std::make_error_code(std::errc::permission_denied), "execve: Permission denied"))),
        // A device error that a runner throws passes as it is.
        std::make_exception_ptr(DeviceRepositoryError::adbNotFound()),
    };
    for (const std::exception_ptr& launchFailure : launchFailures) {
        // The runner throws instead of answering, as a launch of adb that fails would.
        runner.answer = [launchFailure](const QStringList&) -> ADBCommandResult {
            std::rethrow_exception(launchFailure);
        };
        // Every launch failure becomes adbNotFound. This includes totalSize, which otherwise turns
        // failed runs into nullopt.
        EXPECT_EQ(deviceErrorOf(repository.devices()), DeviceRepositoryError::adbNotFound());
        EXPECT_EQ(deviceErrorOf(repository.directoryExists("/sdcard", usbDevice)),
                  DeviceRepositoryError::adbNotFound());
        EXPECT_EQ(deviceErrorOf(repository.totalSize({file("/sdcard/a")}, usbDevice)),
                  DeviceRepositoryError::adbNotFound());
        // Leaving a device never fails, not even without adb.
        blockingWait(repository.disconnect(wifiDevice));
    }
}

TEST_F(ADBRepositoryOperations, connectOutcomes) {
    struct Case {
        const char* reason;
        ADBCommandResult result;
        std::optional<DeviceRepositoryError> error;
    };
    // "connected" counts anywhere in the output, in any case. A status-0 answer without it fails
    // with the output trimmed, so whitespace alone becomes "". A non-zero status goes through the
    // general status check, untrimmed.
    const Case cases[] = {
        {"connected", succeeded("connected to 10.0.0.5:5555\n"), std::nullopt},
        {"already connected", succeeded("already connected to 10.0.0.5:5555\n"), std::nullopt},
        {"the word anywhere, any case", succeeded("Device is CONNECTED now"), std::nullopt},
        {"refused with status 0",
         succeeded("failed to connect to '10.0.0.5:5555': Connection refused\n"),
         DeviceRepositoryError::connectionFailedWithOutput(
             "failed to connect to '10.0.0.5:5555': Connection refused")},
        {"nothing said", succeeded("  \n"), DeviceRepositoryError::connectionFailedWithOutput("")},
        {"non-zero status", failed(1, "error: cannot connect to daemon\n"),
         DeviceRepositoryError::commandFailedWithOutput("error: cannot connect to daemon\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        runner.answer = [&](const QStringList&) { return c.result; };
        if (c.error) {
            EXPECT_EQ(deviceErrorOf(repository.connect("10.0.0.5", "5555")), *c.error);
        } else {
            // The device uses host:port as serial and the host as name, and connects over Wi-Fi.
            EXPECT_EQ(blockingWait(repository.connect("10.0.0.5", "5555")),
                      (AndroidDevice{"10.0.0.5:5555", "10.0.0.5", AndroidDevice::State::connected,
                                     ConnectionMethod::wifi}));
        }
    }
}

TEST_F(ADBRepositoryOperations, devicesReadsTheListing) {
    runner.answer = [](const QStringList&) {
        // The header line and the trailing blank line are skipped. "model:" underscores become
        // spaces, and without a model the serial serves as the name. "device", "unauthorized", "no
        // permissions (…)" and "offline" map to the four states.
        return succeeded("List of devices attached\n"
                         "SER1 device usb:1 model:Tab_S9_FE\n"
                         "SER2 unauthorized usb:1-2 transport_id:2\n"
                         "SER3                   no permissions (missing udev rules? user is in "
                         "the plugdev group); see [http://developer.android.com/tools/device.html]"
                         " usb:1-3 transport_id:3\n"
                         "SER4                   offline usb:1-4 transport_id:4\n\n");
    };
    EXPECT_EQ(blockingWait(repository.devices()),
              (QList<AndroidDevice>{
                  {"SER1", "Tab S9 FE", AndroidDevice::State::connected, ConnectionMethod::usb},
                  {"SER2", "SER2", AndroidDevice::State::unauthorized, ConnectionMethod::usb},
                  {"SER3", "SER3", AndroidDevice::State::noPermissions, ConnectionMethod::usb},
                  {"SER4", "SER4", AndroidDevice::State::offline, ConnectionMethod::usb}}));
    runner.answer = [](const QStringList&) { return failed(1, "adb: daemon not running"); };
    EXPECT_EQ(deviceErrorOf(repository.devices()),
              DeviceRepositoryError::commandFailedWithOutput("adb: daemon not running"));
}

TEST_F(ADBRepositoryOperations, deviceInfoFromItsThreeRuns) {
    struct Case {
        const char* reason;
        QByteArray identity;
        QByteArray battery;
        QByteArray storage;
        DeviceInfo info;
    };
    // Battery status 2 gives true and 3 false; "level: 78" gives 78. The df line's 1000 and 250
    // KiB become 1,024,000 and 256,000 bytes. An empty model falls back to the device's own name
    // and an empty version to an em dash. A line with only one number yields only the 1,024,000
    // value.
    const Case cases[] = {
        {"everything reported",
         "Pixel 7\n14\n",
         "  status: 2\n  level: 78\n",
         "/dev/fuse 1000 750 250 75% /storage/emulated\n",
         {"Pixel 7", "14", 78, true, 256'000, 1'024'000}},
        {"empty model and version fall back",
         "\n\n",
         "  status: 3\n",
         "",
         {"Pixel 7", "\u2014", std::nullopt, false, std::nullopt, std::nullopt}},
        {"no second line",
         "SM-A546B",
         "",
         "/dev/fuse 1000\n",
         {"SM-A546B", "\u2014", std::nullopt, false, std::nullopt, 1'024'000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Routes by command prefix: printf gets the identity, dumpsys the battery, and anything
        // else the df line.
        runner.answer = [&](const QStringList& arguments) {
            const QString command = shellCommandOf(arguments);
            if (command.startsWith("printf")) {
                return succeeded(c.identity);
            }
            return succeeded(command.startsWith("dumpsys") ? c.battery : c.storage);
        };
        EXPECT_EQ(blockingWait(repository.fetchDeviceInfo(usbDevice)), c.info);
    }

    // The first failing run ends the operation with its error.
    runner.calls.clear();
    // The battery run fails. Two calls in all show the runs go one after another and the df run
    // never starts.
    runner.answer = [](const QStringList& arguments) {
        return shellCommandOf(arguments).startsWith("dumpsys") ? failed(1, "error: closed")
                                                               : succeeded("x\n1\n");
    };
    EXPECT_EQ(deviceErrorOf(repository.fetchDeviceInfo(usbDevice)),
              DeviceRepositoryError::commandFailedWithOutput("error: closed"));
    EXPECT_EQ(runner.calls.size(), 2);
}

TEST_F(ADBRepositoryOperations, listFilesParsesAndSortsFoldersFirstInTheStandardOrder) {
    runner.answer = [](const QStringList&) {
        // Folders come first. Names sort without regard to case, and digit runs compare as
        // numbers, so "track 2" precedes "Track 10". The "." record is dropped, and "|" inside a
        // name is harmless because the name ends at "//".
        return succeeded("/sdcard/Music/Track 10.mp3//-rw-rw----|5|1717334400\n"
                         "/sdcard/Music/track 2.mp3//-rw-rw----|6|1717334400\n"
                         "/sdcard/Music/Albums//drwxrwx--x|3488|1717334400\n"
                         "/sdcard/Music/.hidden//-rw-rw----|1|1\n"
                         "/sdcard/Music/..data//drwxrwx--x|3488|1\n"
                         "/sdcard/Music/a|b.txt//-rw-rw----|7|1\n"
                         "/sdcard/Music/.//drwxrwx--x|3488|1\n");
    };
    QStringList names;
    for (const DeviceFile& entry : blockingWait(repository.listFiles("/sdcard/Music", usbDevice))) {
        names.append(entry.name);
    }
    EXPECT_EQ(names, (QStringList{"..data", "Albums", ".hidden", "a|b.txt", "track 2.mp3",
                                  "Track 10.mp3"}));

    // An empty success is an empty folder.
    runner.answer = [](const QStringList&) { return succeeded(); };
    EXPECT_TRUE(blockingWait(repository.listFiles("/sdcard/empty", usbDevice)).isEmpty());

    // A missing or unreadable folder is an error, not an empty folder.
    runner.answer = [](const QStringList&) {
        // A failing cd is an error carrying the shell's message, not an empty folder.
        return failed(1, "/system/bin/sh: cd: /sdcard/x: No such file or directory\n");
    };
    EXPECT_EQ(deviceErrorOf(repository.listFiles("/sdcard/x", usbDevice)),
              DeviceRepositoryError::commandFailedWithOutput(
                  "/system/bin/sh: cd: /sdcard/x: No such file or directory\n"));
}

TEST_F(ADBRepositoryOperations, sizesFromDuAndDf) {
    struct TotalCase {
        const char* reason;
        ADBCommandResult result;
        std::optional<qint64> total;
    };
    // du reports KiB, so 12 + 30 = 42 becomes 43,008 bytes. Lines not starting with a number are
    // skipped, and no number at all gives nullopt. A failed run gives nullopt even though its
    // output holds a number.
    const TotalCase totals[] = {
        {"kibibytes summed", succeeded("12\t/sdcard/a\n30\t/sdcard/b\n"), 42 * 1024},
        {"lines without a number skipped", succeeded("12\t/sdcard/a\ndu: warning\n"), 12 * 1024},
        {"no number at all", succeeded("du: nothing\n"), std::nullopt},
        {"a path gone", failed(1, "", "12\t/sdcard/a\n"), std::nullopt},
    };
    for (const TotalCase& c : totals) {
        SCOPED_TRACE(c.reason);
        runner.answer = [&](const QStringList&) { return c.result; };
        EXPECT_EQ(
            blockingWait(repository.totalSize({file("/sdcard/a"), file("/sdcard/b")}, usbDevice)),
            c.total);
    }

    struct SpaceCase {
        const char* reason;
        QByteArray output;
        std::optional<qint64> available;
    };
    // Only the fourth field counts: 250 KiB gives 256,000 bytes. A line too short for it, or a
    // fourth field that is not a number, gives nullopt.
    const SpaceCase spaces[] = {
        {"fourth column", "/dev/fuse 1000 750 250 75% /storage/emulated\n", 256'000},
        {"too short", "/dev/fuse 1000 750\n", std::nullopt},
        {"not a number", "/dev/fuse 1000 750 lots 75% /\n", std::nullopt},
    };
    for (const SpaceCase& c : spaces) {
        SCOPED_TRACE(c.reason);
        runner.answer = [&](const QStringList&) { return succeeded(c.output); };
        EXPECT_EQ(blockingWait(repository.availableSpace("/sdcard", usbDevice)), c.available);
    }
    // Unlike totalSize, availableSpace turns a failed run into an error.
    runner.answer = [](const QStringList&) { return failed(1, "df: /x: No such file\n"); };
    EXPECT_EQ(deviceErrorOf(repository.availableSpace("/x", usbDevice)),
              DeviceRepositoryError::commandFailedWithOutput("df: /x: No such file\n"));
}

TEST_F(ADBRepositoryOperations, readFilePrefixReturnsTheBytesUnaltered) {
    // The length is given explicitly so the NUL bytes count. With CR, LF and 0x1a included, any
    // rewriting of the bytes would show.
    const QByteArray jpegStart("\xff\xd8\xff\xe0\x00\x10JFIF\x00\r\n\x1a\n", 17);
    runner.answer = [&](const QStringList&) { return succeeded(jpegStart); };
    EXPECT_EQ(blockingWait(repository.readFilePrefix(file("/sdcard/a.jpg"), 17, usbDevice)),
              jpegStart);
    // One call: bytes that arrived with their end marker need no follow-up.
    EXPECT_EQ(runner.calls.size(), 1);

    // adb itself failing: the device is gone.
    runner.answer = [](const QStringList&) {
        return failed(1, "error: device 'SER1' not found\n");
    };
    EXPECT_EQ(deviceErrorOf(repository.readFilePrefix(file("/sdcard/a.jpg"), 17, usbDevice)),
              DeviceRepositoryError::commandFailedWithOutput("error: device 'SER1' not found\n"));
}

TEST_F(ADBRepositoryOperations, readFilePrefixAsksTheShellWhenTheBytesHadNoEnd) {
    AppLanguageManager::shared().setCurrent(AppLanguage::english);
    struct Case {
        const char* reason;
        bool cut;
        ADBCommandResult shellAnswer;
        std::optional<DeviceRepositoryError> error;
    };
    // exec-out always answers empty here. Uncut, that means an empty file and a single run. Cut,
    // the repository asks the shell with "head -n 0": a refusal carries head's message, and a
    // success means the bytes were lost in transit.
    const Case cases[] = {
        {"an empty file", false, succeeded(), std::nullopt},
        {"an unreadable file", true, failed(1, "head: /sdcard/a.jpg: Permission denied\n"),
         DeviceRepositoryError::commandFailedWithOutput(
             "head: /sdcard/a.jpg: Permission denied\n")},
        {"a readable file whose bytes were cut off", true, succeeded(),
         DeviceRepositoryError::commandFailed(DeviceRepositoryError::Reason::connectionLost)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        runner.calls.clear();
        runner.cutAnswers = c.cut;
        runner.answer = [&](const QStringList& arguments) {
            // Element 2 tells the exec-out read from the follow-up shell run.
            return arguments.at(2) == "exec-out" ? succeeded() : c.shellAnswer;
        };
        auto read = repository.readFilePrefix(file("/sdcard/a.jpg"), 17, usbDevice);
        if (c.error) {
            EXPECT_EQ(deviceErrorOf(std::move(read)), *c.error);
            EXPECT_EQ(runner.shellCommands(), QStringList{"head -n 0 '/sdcard/a.jpg'"});
        } else {
            EXPECT_TRUE(blockingWait(std::move(read)).isEmpty());
            EXPECT_EQ(runner.calls.size(), 1);
        }
    }
}

// Every record runs from its path to "//": no path contains that, so a name holding a line feed
// stays one entry, and no entry ever names a different item than the one stat described.
TEST_F(ADBRepositoryOperations, listingKeepsLineFeedsInNamesAndRefusesCutRecords) {
    struct Case {
        const char* title;
        QByteArray output;
        QList<std::pair<QString, std::optional<qint64>>> entries;
    };
    // One file record and one folder record under /sdcard/X. They are concatenated with other
    // records below.
    const QByteArray a = "/sdcard/X/a//-rw-rw----|1|10\n";
    const QByteArray b = "/sdcard/X/b//drwxrwx--x|4096|10\n";
    // Folder b sorts before file a; a folder's size is nullopt and a.jpg-style file records keep
    // theirs (1 here).
    const Case cases[] = {
        {"plain", a + b, {{"/sdcard/X/b", std::nullopt}, {"/sdcard/X/a", 1}}},
        {"a photo beside its namesake with a line feed and more",
         "/sdcard/X/IMG_1.JPG//-rw-rw----|3842100|10\n"
         "/sdcard/X/IMG_1.JPG\nold//-rw-rw----|5|10\n",
         {{"/sdcard/X/IMG_1.JPG", 3842100}, {"/sdcard/X/IMG_1.JPG\nold", 5}}},
        {"a name starting with a line feed",
         "/sdcard/X/\nb//-rw-rw----|2|10\n" + a,
         {{"/sdcard/X/\nb", 2}, {"/sdcard/X/a", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const QByteArray output = c.output;
        runner.answer = [output](const QStringList&) { return succeeded(output); };
        QList<std::pair<QString, std::optional<qint64>>> entries;
        for (const DeviceFile& file : blockingWait(repository.listFiles("/sdcard/X", usbDevice))) {
            entries.append({file.path, file.size});
        }
        EXPECT_EQ(entries, c.entries);
    }
    // Each of these must fail rather than yield a wrong entry: a record cut before its "//", a
    // line that is no record, and a path outside the listed folder.
    const QByteArray broken[] = {a + "/sdcard/X/lon", a + "stat: noise\n",
                                 a + "/sdcard/Y/c//-rw-rw----|1|1\n"};
    for (const QByteArray& output : broken) {
        SCOPED_TRACE(output.toStdString());
        runner.answer = [output](const QStringList&) { return succeeded(output); };
        // Only the error case is compared, since the message depends on which check caught the
        // output.
        EXPECT_EQ(deviceErrorOf(repository.listFiles("/sdcard/X", usbDevice)).errorCase(),
                  DeviceRepositoryError::Case::commandFailed);
    }
}
