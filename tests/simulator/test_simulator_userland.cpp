// The phone's own userland in the simulated shell, through the real adb: mksh and Android's
// toybox applets with none of the host's programs, and what older Android releases lack.
#include "SimulatorTestSupport.h"

#include <QDir>

namespace {

struct ProbeCase {
    const char* reason;
    const char* command;
    const char* standardOutput;
    int status;
};

// Test names show the reason rather than the bytes of the case.
void PrintTo(const ProbeCase& c, std::ostream* out) {
    *out << c.reason;
}

class SimulatorUserlandTest : public PhonePerSuiteTest,
                              public testing::WithParamInterface<ProbeCase> {
protected:
    static void SetUpTestSuite() { startPhone(); }
};

// Runs the case's command through the shell of the phone the suite shares and compares its exit
// status and exact standard output. Standard error is never compared; it is only printed when the
// status differs, to show why a command failed.
TEST_P(SimulatorUserlandTest, shellAnswersAsAndroidsOwn) {
    const auto& c = GetParam();
    // The command string goes to the phone as written, so quoting inside it is the phone's shell
    // quoting, not the host's.
    const auto result = phone->shell(QString::fromUtf8(c.command));
    EXPECT_EQ(result.exitStatus, c.status) << result.standardError.toStdString();
    // Output is compared byte for byte, so trailing newlines count: the head case expects "abc"
    // with no newline because head -c 3 stops before the line end.
    EXPECT_EQ(result.standardOutput.toStdString(), c.standardOutput);
}

// Several probes end in "echo none" because command -v and a failed [ -e ] print nothing. Output
// is then exactly "none" only when nothing was found, and the final echo makes the status 0 either
// way. In the applet case, sort -u collapses the readlink lines to a single "toybox" only if every
// link has that same target. The KSH_VERSION case uses %% to strip the longest suffix starting at
// " R", which leaves only the shell's name.
INSTANTIATE_TEST_SUITE_P(
    Probes, SimulatorUserlandTest,
    testing::Values(
        ProbeCase{"the shell is mksh", "echo \"${KSH_VERSION%% R*}\"", "@(#)MIRBSD KSH\n", 0},
        ProbeCase{"sh is the system shell", "command -v sh; readlink -f /bin/sh",
                  "/system/bin/sh\n/system/bin/sh\n", 0},
        ProbeCase{"ls answers as toybox", "ls --version | cut -d ' ' -f 1", "toybox\n", 0},
        ProbeCase{"the usual applets are links to toybox",
                  "for a in ls stat find du head mv rm mkdir xargs cat cp touch ln readlink "
                  "realpath wc sort tail cut sed grep date sleep id echo test; do "
                  "readlink /system/bin/$a; done | sort -u",
                  "toybox\n", 0},
        ProbeCase{"applets Debian's toybox lacks come from busybox",
                  "readlink /system/bin/dd /system/bin/tr", "busybox\nbusybox\n", 0},
        ProbeCase{"the phone's services are our commands",
                  "for c in getprop dumpsys content am df; do command -v $c; done",
                  "/system/bin/getprop\n/system/bin/dumpsys\n/system/bin/content\n"
                  "/system/bin/am\n/system/bin/df\n",
                  0},
        ProbeCase{"GNU-only tools and other shells are not found",
                  "for t in numfmt stdbuf bash dash gawk mksh; do command -v $t; done; echo none",
                  "none\n", 0},
        ProbeCase{"a GNU-only tool fails as not found", "numfmt --version 2>/dev/null", "", 127},
        ProbeCase{"the host's program folders are absent",
                  "for d in /usr/bin /usr/sbin /usr/local/bin /bin/dash /sbin; do "
                  "[ -e $d ] && echo $d; done; echo none",
                  "none\n", 0},
        ProbeCase{"a current phone's head counts bytes", "echo abcdef | head -c 3", "abc", 0}));

// What differs by release, through the real adb.
struct ReleaseCase {
    // Each flag tells whether the release offers that feature: shellProtocol is the shell_v2
    // feature with a real status and separate stderr, headByteCount is head accepting -c, binLink
    // is /bin existing as a directory, tar is a tar applet on the path, and findPrintf is find
    // accepting -printf.
    const char* version;
    bool shellProtocol;
    bool headByteCount;
    bool binLink;
    bool tar;
    bool findPrintf;
};

void PrintTo(const ReleaseCase& c, std::ostream* out) {
    *out << "Android " << c.version;
}

// There is no shared phone here: the Android version is a start option, so each release case
// builds and starts its own phone.
class SimulatorReleaseTest : public testing::TestWithParam<ReleaseCase> {};

TEST_P(SimulatorReleaseTest, offersWhatTheReleaseHas) {
    const auto& c = GetParam();
    DeviceSimulatorFixture::Options options;
    options.androidVersion = QString::fromUtf8(c.version);
    DeviceSimulatorFixture phone(options);
    // Later adb calls need a running phone, so a failed start ends the case at once instead of
    // failing every expectation after it.
    ASSERT_NO_THROW(phone.start());
    // The file written under root() is read by the phone as /sdcard/f.txt. Its 7 bytes, six
    // letters and a newline, are the size that find's %s reports further down.
    writeFile(QDir(phone.root()).filePath(QStringLiteral("f.txt")), "abcdef\n");
    // Every call passes -s with this phone's serial, so adb reaches this phone even when other
    // devices are listed.
    const auto on = [&phone](const QStringList& arguments) {
        return phone.adb(QStringList{QStringLiteral("-s"), phone.serial()} + arguments);
    };

    const auto features = on({QStringLiteral("features")});
    EXPECT_EQ(features.standardOutput.contains("shell_v2"), c.shellProtocol)
        << features.standardOutput.toStdString();

    // Without shell v2 adb reports success for everything and has one stream for both outputs,
    // from a terminal.
    const auto failing =
        on({QStringLiteral("shell"), QStringLiteral("echo out; echo err >&2; exit 3")});
    // Without shell v2, exit 3 is lost and adb returns 0.
    EXPECT_EQ(failing.exitStatus, c.shellProtocol ? 3 : 0);
    // On a terminal both streams merge, and each "\n" becomes "\r\n".
    EXPECT_EQ(failing.standardOutput, c.shellProtocol ? "out\n" : "out\r\nerr\r\n");
    EXPECT_EQ(failing.standardError, c.shellProtocol ? "err\n" : "");

    // exec is raw on every release.
    const auto head = on(
        {QStringLiteral("exec-out"), QStringLiteral("head -c 3 /sdcard/f.txt 2>&1; echo \" $?\"")});
    // The command folds head's error (2>&1) and its status (echo " $?") into one raw stream. A
    // supported -c gives "abc 0\n"; an old head prints its refusal and then " 1".
    EXPECT_EQ(head.standardOutput,
              c.headByteCount ? QByteArray("abc 0\n") : QByteArray("head: Unknown option c\n 1\n"));
    const auto lines = on({QStringLiteral("exec-out"), QStringLiteral("head -n 1 /sdcard/f.txt")});
    EXPECT_EQ(lines.standardOutput, "abcdef\n");
    // dd gives "abc" on every listed release, so a 3-byte read still works where head -c is
    // refused.
    const auto copied = on({QStringLiteral("exec-out"),
                            QStringLiteral("dd if=/sdcard/f.txt bs=3 count=1 2>/dev/null")});
    EXPECT_EQ(copied.standardOutput, "abc");

    // toybox's tar with the flags folder downloads use, and its end blocks after one file.
    const auto tar =
        on({QStringLiteral("exec-out"),
            QStringLiteral("cd /sdcard && tar -cf - --no-recursion ./f.txt 2>/dev/null "
                           "| wc -c; command -v tar || echo none")});
    // One small file makes a 2048-byte archive: a 512-byte header, one 512-byte data block and two
    // 512-byte end blocks. Without tar, the pipe feeds wc nothing and counts 0, and command -v
    // fails, so "none" is printed.
    EXPECT_EQ(tar.standardOutput, c.tar ? "2048\n/system/bin/tar\n" : "0\nnone\n");

    // find -printf from toybox 0.8.1; before, refused as an unknown action.
    const auto printed =
        on({QStringLiteral("exec-out"),
            QStringLiteral("find /sdcard/f.txt -printf '%s|%p\\n' 2>&1; echo $?")});
    // Here %s prints the size 7 and %p the path given. The trailing echo $? shows 0 on success, or
    // 1 after the refusal.
    EXPECT_EQ(printed.standardOutput, c.findPrintf ? QByteArray("7|/sdcard/f.txt\n0\n")
                                                   : QByteArray("find: bad arg '-printf'\n1\n"));

    const auto bin =
        on({QStringLiteral("exec-out"), QStringLiteral("[ -d /bin ] && echo yes || echo no")});
    EXPECT_EQ(bin.standardOutput, c.binLink ? "yes\n" : "no\n");

    const auto release =
        on({QStringLiteral("exec-out"), QStringLiteral("getprop ro.build.version.release")});
    // getprop returns the version string exactly as passed at start, for example "8.1".
    EXPECT_EQ(release.standardOutput, QByteArray(c.version) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Releases, SimulatorReleaseTest,
                         testing::Values(ReleaseCase{"6", false, false, false, false, false},
                                         ReleaseCase{"7", true, false, false, false, false},
                                         ReleaseCase{"8.1", true, false, false, false, false},
                                         ReleaseCase{"9", true, true, false, true, false},
                                         ReleaseCase{"10", true, true, true, true, false},
                                         ReleaseCase{"11", true, true, true, true, true},
                                         ReleaseCase{"14", true, true, true, true, true}),
                         [](const testing::TestParamInfo<ReleaseCase>& info) {
                             // Test names may not contain '.', so "8.1" becomes "Android81" once
                             // the dot is erased.
                             std::string name = std::string("Android") + info.param.version;
                             std::erase(name, '.');
                             return name;
                         });

// head as Android 7 and 8 have it refuses -c wherever it stands among the options.
TEST(SimulatorReleaseHeadTest, oldHeadRefusesByteCountsInEveryForm) {
    DeviceSimulatorFixture::Options options;
    // Uses 7.1, a version not in the release list above, to cover head on a point release.
    options.androidVersion = QStringLiteral("7.1");
    DeviceSimulatorFixture phone(options);
    ASSERT_NO_THROW(phone.start());
    // The file is named -c. The last case reads it normally, which shows that only the option is
    // refused, not a path containing "-c".
    writeFile(QDir(phone.root()).filePath(QStringLiteral("-c")), "one\ntwo\n");
    struct Case {
        const char* command;
        const char* output;
    };
    for (const Case& c : {
             // A glued value makes head name the whole word ("c3"), while a separate or combined
             // flag (-c 2, -qc 2) reports just "c", and always with status 1.
             Case{"head -c3 /sdcard/-c", "head: Unknown option c3\n 1\n"},
             Case{"head -n 1 -c 2 /sdcard/-c", "head: Unknown option c\n 1\n"},
             Case{"head -qc 2 /sdcard/-c", "head: Unknown option c\n 1\n"},
             Case{"head -n 1 /sdcard/-c", "one\n 0\n"},
         }) {
        // Same folding as in the release test: the error and " $?" land in standard output, so one
        // string checks both.
        const auto result =
            phone.shell(QString::fromUtf8(c.command) + QStringLiteral(" 2>&1; echo \" $?\""));
        EXPECT_EQ(result.standardOutput.toStdString(), c.output) << c.command;
    }
}

} // namespace
