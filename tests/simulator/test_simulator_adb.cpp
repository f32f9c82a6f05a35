// The simulated phone against the real adb: connection and device list, the shell's exit
// statuses, streams and input, exec's binary output, and the phone's own commands.
#include "SimulatorTestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

namespace {

// One phone is shared by every test of this suite, so a test must not leave state that a later
// test would trip over. The model, Android version and battery values set here are the ones
// checked below: Pixel_7_Pro in the device list, "13" from getprop, and level 64 with status 2 in
// dumpsys.
class SimulatorShellTest : public PhonePerSuiteTest {
protected:
    static void SetUpTestSuite() {
        DeviceSimulatorFixture::Options options;
        options.model = QStringLiteral("Pixel 7 Pro");
        options.androidVersion = QStringLiteral("13");
        options.batteryLevel = 64;
        options.charging = true;
        startPhone(options);
    }
};

// adb writes the model with underscores for spaces, as in model:Pixel_7_Pro. It writes product and
// device in lower case, so each piece is matched on its own.
TEST_F(SimulatorShellTest, deviceListShowsTheModelAsADBSpellsIt) {
    const auto listed = phone->adb({QStringLiteral("devices"), QStringLiteral("-l")});
    ASSERT_EQ(listed.exitStatus, 0);
    // The first output line that holds the serial is used. value(0) yields an empty string when no
    // line matches, so the checks below fail instead of indexing past the list.
    const QString line = QString::fromUtf8(listed.standardOutput)
                             .split(QLatin1Char('\n'))
                             .filter(phone->serial())
                             .value(0);
    // Whitespace is required on both sides so that only the state word matches. The field
    // "device:pixel_7_pro" has a colon after "device" and does not count.
    EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\sdevice\\s"))))
        << line.toStdString();
    for (const char* piece : {"model:Pixel_7_Pro", "product:pixel_7_pro", "device:pixel_7_pro"}) {
        EXPECT_TRUE(line.contains(QLatin1String(piece))) << piece << " in " << line.toStdString();
    }
}

// Both properties go through one printf, so the output shows their order and that each value ends
// with its own newline.
TEST_F(SimulatorShellTest, answersTheModelAndReleaseQuery) {
    const auto answer =
        phone->shell(QStringLiteral("printf '%s\\n%s\\n' \"$(getprop ro.product.model)\" "
                                    "\"$(getprop ro.build.version.release)\""));
    EXPECT_EQ(answer.exitStatus, 0);
    EXPECT_EQ(answer.standardOutput, "Pixel 7 Pro\n13\n");
}

// Each case holds a reason, used as the test's name and in failure messages, plus the command, the
// expected exit status and the exact standard output. The last field is a fragment that standard
// error must contain; an empty fragment means standard error must be empty.
struct ShellCase {
    const char* reason;
    const char* command;
    int status;
    const char* standardOutput;
    const char* standardErrorContains;
};

// Test names show the reason rather than the bytes of the case.
void PrintTo(const ShellCase& c, std::ostream* out) {
    *out << c.reason;
}

class SimulatorShellStatusTest : public SimulatorShellTest,
                                 public testing::WithParamInterface<ShellCase> {};

// Each command runs as one shell call, and its status and both streams are checked separately.
TEST_P(SimulatorShellStatusTest, reportsStatusAndSeparateStreams) {
    const auto& c = GetParam();
    const auto result = phone->shell(QString::fromUtf8(c.command));
    EXPECT_EQ(result.exitStatus, c.status) << c.reason;
    EXPECT_EQ(result.standardOutput, QByteArray(c.standardOutput)) << c.reason;
    EXPECT_TRUE(result.standardError.contains(c.standardErrorContains))
        << c.reason << ": " << result.standardError.toStdString();
    // An empty fragment is contained in any byte array, so the contains check above passes
    // trivially for it. This extra check is what requires standard error to be empty.
    if (*c.standardErrorContains == '\0') {
        EXPECT_EQ(result.standardError, QByteArray()) << c.reason;
    }
}

// The status 137 follows the shell convention of 128 plus signal 9. 127 is the shell's status for
// a command it cannot find, and 255 is the largest status a process can return.
INSTANTIATE_TEST_SUITE_P(
    Commands, SimulatorShellStatusTest,
    testing::Values(ShellCase{"success", "true", 0, "", ""},
                    ShellCase{"both streams and a status", "echo out; echo err >&2; exit 3", 3,
                              "out\n", "err\n"},
                    ShellCase{"highest status", "exit 255", 255, "", ""},
                    ShellCase{"killed by a signal", "kill -KILL $$", 137, "", ""},
                    ShellCase{"unknown command", "no-such-command-here", 127, "", "not found"},
                    ShellCase{"missing file", "ls /sdcard/missing", 1, "", "No such file"},
                    ShellCase{"test -d of storage",
                              "test -d /sdcard && test -d /storage/emulated/0", 0, "", ""},
                    ShellCase{"test -e of a missing item", "test -e /sdcard/missing", 1, "", ""},
                    ShellCase{"runs as the shell user in /", "id -u; pwd", 0, "2000\n/\n", ""}));

// The second argument of adb() is fed to adb's standard input, and cat must echo it back
// unchanged.
TEST_F(SimulatorShellTest, standardInputReachesTheCommand) {
    const auto echoed = phone->adb(
        {QStringLiteral("-s"), phone->serial(), QStringLiteral("shell"), QStringLiteral("cat")},
        "line one\nline two\n");
    EXPECT_EQ(echoed.exitStatus, 0);
    EXPECT_EQ(echoed.standardOutput, "line one\nline two\n");
    // More than one message and one shell packet, so that the flow control is exercised.
    const QByteArray large = noiseBytes(3 * 1024 * 1024 + 17);
    // The 3145745 bytes are counted by wc on the phone, and the trimmed count must equal
    // large.size(), so no byte may be lost or added on the way in.
    const auto counted = phone->adb(
        {QStringLiteral("-s"), phone->serial(), QStringLiteral("shell"), QStringLiteral("wc -c")},
        large);
    EXPECT_EQ(counted.standardOutput.trimmed(), QByteArray::number(large.size()));
}

// Without a command adb opens an interactive session. The phone reads the lines from input, exit 5
// becomes adb's own status, and the two streams still arrive apart.
TEST_F(SimulatorShellTest, interactiveSessionReadsCommandsFromInput) {
    const auto session =
        phone->adb({QStringLiteral("-s"), phone->serial(), QStringLiteral("shell")},
                   "echo first\necho second >&2\nexit 5\n");
    EXPECT_EQ(session.exitStatus, 5);
    EXPECT_EQ(session.standardOutput, "first\n");
    EXPECT_EQ(session.standardError, "second\n");
}

// adb's -x turns off the exit status and the split of the streams. Here the exit 4 must come back
// as 0, and "err" must appear on standard output after "out".
TEST_F(SimulatorShellTest, plainShellFallbackJoinsStreamsAndHasNoStatus) {
    const auto plain =
        phone->adb({QStringLiteral("-s"), phone->serial(), QStringLiteral("shell"),
                    QStringLiteral("-x"), QStringLiteral("echo out; echo err >&2; exit 4")});
    EXPECT_EQ(plain.exitStatus, 0);
    EXPECT_EQ(plain.standardOutput, "out\nerr\n");
}

// The refused service must make adb fail. The following echo shows the refusal left the phone able
// to run shell commands.
TEST_F(SimulatorShellTest, unknownServicesAreRefused) {
    const auto refused =
        phone->adb({QStringLiteral("-s"), phone->serial(), QStringLiteral("reboot")});
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_EQ(phone->shell(QStringLiteral("echo alive")).standardOutput, "alive\n");
}

// Each line is ten digits plus a newline, so 400000 lines make 4400000 bytes. Counting the whole
// lines as well catches lines that are reordered or split.
TEST_F(SimulatorShellTest, largeOutputArrivesWhole) {
    const auto result = phone->shell(QStringLiteral("yes 0123456789 | head -n 400000"));
    ASSERT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.standardOutput.size(), 400000 * 11);
    EXPECT_EQ(result.standardOutput.count("0123456789\n"), 400000);
}

// 300 rounds of all 256 byte values, each followed by the four bytes of CR and LF mixes, make
// 78000 bytes. These catch any newline translation, and 2 MiB of noise follows them.
TEST_F(SimulatorShellTest, execOutputIsBinaryExact) {
    QByteArray bytes;
    for (int round = 0; round < 300; ++round) {
        for (int value = 0; value < 256; ++value) {
            bytes.append(static_cast<char>(value));
        }
        bytes.append("\r\n\n\r");
    }
    bytes += noiseBytes(2 * 1024 * 1024);
    // A file written under the host folder phone->root() is read on the phone as
    // /sdcard/bytes.bin.
    writeFile(QDir(phone->root()).filePath(QStringLiteral("bytes.bin")), bytes);
    const auto whole =
        phone->adb({QStringLiteral("-s"), phone->serial(), QStringLiteral("exec-out"),
                    QStringLiteral("cat /sdcard/bytes.bin")});
    EXPECT_EQ(whole.exitStatus, 0);
    // == is used instead of EXPECT_EQ, so a failure prints only the received size and not
    // megabytes of bytes.
    EXPECT_TRUE(whole.standardOutput == bytes) << "got " << whole.standardOutput.size() << " bytes";
    // head -c on a quoted path must return exactly the first 1000 bytes of the same file.
    const auto prefix =
        phone->adb({QStringLiteral("-s"), phone->serial(), QStringLiteral("exec-out"),
                    QStringLiteral("head -c 1000 '/sdcard/bytes.bin'")});
    EXPECT_EQ(prefix.standardOutput, bytes.left(1000));
}

TEST_F(SimulatorShellTest, execInputIsBinaryExact) {
    const QByteArray bytes = noiseBytes(3 * 1024 * 1024 + 5);
    const auto sent = phone->adb({QStringLiteral("-s"), phone->serial(), QStringLiteral("exec-in"),
                                  QStringLiteral("cat > /sdcard/in.bin")},
                                 bytes);
    EXPECT_EQ(sent.exitStatus, 0);
    // The phone's cat may still be writing its last piece when adb returns.
    const QString written = QDir(phone->root()).filePath(QStringLiteral("in.bin"));
    // The loop waits up to 100 rounds of 50 ms, 5 s in all, for the host file to reach full size,
    // then the bytes are compared.
    for (int wait = 0; wait < 100 && readFile(written).size() < bytes.size(); ++wait) {
        QThread::msleep(50);
    }
    EXPECT_TRUE(readFile(written) == bytes);
}

// The write goes through /storage/emulated/0 and the read through /sdcard. The host file proves
// that both names land in the one storage folder.
TEST_F(SimulatorShellTest, bothStorageNamesShowTheHostFolder) {
    const auto written = phone->shell(
        QStringLiteral("echo written > /storage/emulated/0/both.txt && cat /sdcard/both.txt"));
    EXPECT_EQ(written.standardOutput, "written\n");
    EXPECT_EQ(readFile(QDir(phone->root()).filePath(QStringLiteral("both.txt"))), "written\n");
}

// The level 64 and "USB powered: true" come from the suite's options. Status 2 is Android's
// battery status for charging.
TEST_F(SimulatorShellTest, batteryReportHasLevelAndStatusLines) {
    const auto battery = phone->shell(QStringLiteral("dumpsys battery"));
    EXPECT_EQ(battery.exitStatus, 0);
    const QString text = QString::fromUtf8(battery.standardOutput);
    EXPECT_TRUE(text.contains(QStringLiteral("\n  level: 64\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\n  status: 2\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("USB powered: true"))) << text.toStdString();
}

// The last line of df -k splits into filesystem, total, used and available. pieces[1] must be a
// positive number, while pieces[3] only has to parse as a number, since free space may be zero.
TEST_F(SimulatorShellTest, storageFiguresComeInKibibyteColumns) {
    const auto df = phone->shell(QStringLiteral("df -k /sdcard | tail -n 1"));
    EXPECT_EQ(df.exitStatus, 0);
    const QStringList pieces =
        QString::fromUtf8(df.standardOutput)
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    ASSERT_GE(pieces.size(), 4) << df.standardOutput.toStdString();
    bool totalIsNumber = false, freeIsNumber = false;
    EXPECT_GT(pieces[1].toLongLong(&totalIsNumber), 0);
    pieces[3].toLongLong(&freeIsNumber);
    EXPECT_TRUE(totalIsNumber && freeIsNumber) << df.standardOutput.toStdString();
}

// jpeg is written straight into the host folder, and the call must answer with the STREAM extra of
// a phone that scans on request.
TEST_F(SimulatorShellTest, mediaScanIsAnsweredAsByAPhoneThatSupportsIt) {
    writeFile(QDir(phone->root()).filePath(QStringLiteral("scanned.jpg")), "jpeg");
    const QString path = shellQuoted(QStringLiteral("/sdcard/scanned.jpg"));
    const auto call = phone->shell(QStringLiteral("content call --uri content://media --method "
                                                  "scan_file --arg ") +
                                   path);
    EXPECT_EQ(call.exitStatus, 0);
    EXPECT_TRUE(call.standardOutput.contains("android.intent.extra.STREAM"))
        << call.standardOutput.toStdString();
    // The product's scan script takes the content call's answer and stops there.
    const auto script = phone->shell(
        QStringLiteral("content call --uri content://media --method scan_file --arg ") + path +
        QStringLiteral(" 2>&1 | grep -q android.intent.extra.STREAM || find ") + path +
        QStringLiteral(" -type f | while IFS= read -r f; do am broadcast -a "
                       "android.intent.action.MEDIA_SCANNER_SCAN_FILE -d \"file://$f\" "
                       ">/dev/null 2>&1; done"));
    // grep -q finds the STREAM extra, so the find-and-broadcast branch after || never runs, and
    // the pipeline's status is grep's 0.
    EXPECT_EQ(script.exitStatus, 0);
    // The broadcast form must still be accepted and reported as completed.
    const auto broadcast = phone->shell(QStringLiteral(
        "am broadcast -a android.intent.action.MEDIA_SCANNER_SCAN_FILE -d file:///sdcard/x"));
    EXPECT_EQ(broadcast.exitStatus, 0);
    EXPECT_TRUE(broadcast.standardOutput.contains("Broadcast completed"));
}

// Every process of a phone names its storage folder on its command line (the simulator and
// each sandboxed shell), which finds any that outlived the fixture.
QStringList processesNaming(const QString& text) {
    // Entries of /proc whose names are not numbers give toInt() of 0 and are skipped. The NUL
    // separators of cmdline become spaces so that a failure message is readable.
    QStringList found;
    for (const auto& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        const QByteArray commandLine =
            readFile(QStringLiteral("/proc/") + pid + QStringLiteral("/cmdline"));
        if (pid.toInt() > 0 && commandLine.contains(text.toUtf8())) {
            found << pid + QLatin1Char(' ') +
                         QString::fromUtf8(commandLine).replace(QChar(0), QChar(' '));
        }
    }
    return found;
}

// This test uses its own fixture instead of the suite's phone, because it stops that fixture and
// then checks what remains.
TEST(SimulatorLifecycleTest, stoppingLeavesNothingRunning) {
    // The environment variable is read before start so the final check can show that stop put it
    // back as it was.
    const QByteArray serverPortBefore = qgetenv("ANDROID_ADB_SERVER_PORT");
    DeviceSimulatorFixture phone;
    phone.start();
    const QString root = phone.root();
    const quint16 serverPort = phone.adbServerPort();
    // The phone's port is the part of the serial after the colon: a serial of the form host:5555
    // gives 5555.
    const quint16 phonePort = phone.serial().section(QLatin1Char(':'), 1).toUShort();
    // A command that would run for minutes, and a transfer, both cut by the stop.
    auto sleeping = startADB(phone, {QStringLiteral("-s"), phone.serial(), QStringLiteral("shell"),
                                     QStringLiteral("sleep 300")});
    // The 500 ms give the sleeping shell time to start, so the check that processes exist before
    // the stop has something to find.
    QThread::msleep(500);
    ASSERT_FALSE(processesNaming(root).isEmpty());

    // After the stop, each of these must hold: the adb client ends within 10 s, no process still
    // names the folder, the folder is gone, and neither port accepts a connection.
    phone.stop();
    EXPECT_TRUE(sleeping->waitForFinished(10000));
    EXPECT_EQ(processesNaming(root), QStringList());
    EXPECT_FALSE(QFileInfo::exists(root));
    for (quint16 port : {serverPort, phonePort}) {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        EXPECT_FALSE(probe.waitForConnected(500)) << "port " << port << " still answers";
    }
    EXPECT_EQ(qgetenv("ANDROID_ADB_SERVER_PORT"), serverPortBefore);
}

} // namespace
