// Each fault of the simulated phone, switched at start or through the control socket, as the
// real adb experiences it.
#include "SimulatorTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

using Fixture = DeviceSimulatorFixture;

// Each test owns its phone for its whole body. The phone is started before it is returned, so a
// caller can send control commands at once.
std::unique_ptr<Fixture> startedPhone(Fixture::Options options = {}) {
    auto phone = std::make_unique<Fixture>(std::move(options));
    phone->start();
    return phone;
}

// Prepends "-s <serial>" so adb addresses this simulated phone even when other devices are listed.
Fixture::ADBResult onPhone(const Fixture& phone, QStringList arguments,
                           const QByteArray& input = {}) {
    return phone.adb(QStringList{QStringLiteral("-s"), phone.serial()} + arguments, input);
}

// The fault is set in the options, so the phone refuses from its first connection. awaitedState
// makes start settle on "unauthorized" rather than on a usable device.
TEST(SimulatorFaultTest, refusedAuthorisationListsThePhoneAsUnauthorized) {
    Fixture::Options options;
    options.faults = {QStringLiteral("auth refuse")};
    options.awaitedState = QStringLiteral("unauthorized");
    auto phone = startedPhone(options);
    const auto refused = onPhone(*phone, {QStringLiteral("shell"), QStringLiteral("true")});
    EXPECT_NE(refused.exitStatus, 0);
    EXPECT_TRUE(refused.standardError.contains("unauthorized"))
        << refused.standardError.toStdString();

    // Accepting while connected: the host reconnects and is let in.
    phone->control(QStringLiteral("auth accept"));
    ASSERT_TRUE(phone->waitForState(QStringLiteral("device")));
    EXPECT_EQ(onPhone(*phone, {QStringLiteral("shell"), QStringLiteral("echo in")}).standardOutput,
              "in\n");

    // Refusing again on a live connection sends the phone back to unauthorized, so the auth
    // control works in both directions.
    phone->control(QStringLiteral("auth refuse"));
    EXPECT_TRUE(phone->waitForState(QStringLiteral("unauthorized")));
}

// At 500000 bytes/s, the 4 MiB file (4194304 bytes) takes about 8.4 s to pull. The 700 ms sleep
// therefore lands well inside the transfer, and the drop cuts a pull that is still in progress.
TEST(SimulatorFaultTest, dropEndsARunningTransferAndThePhoneComesBack) {
    auto phone = startedPhone();
    writeFile(QDir(phone->root()).filePath(QStringLiteral("big.bin")), noiseBytes(4 * 1024 * 1024));
    phone->control(QStringLiteral("rate 500000"));
    QTemporaryDir local;
    auto pull = startADB(*phone, {QStringLiteral("-s"), phone->serial(), QStringLiteral("pull"),
                                  QStringLiteral("/sdcard/big.bin"),
                                  local.filePath(QStringLiteral("big.bin"))});
    QThread::msleep(700);
    ASSERT_EQ(pull->state(), QProcess::Running) << "the slowed pull should still be running";
    phone->control(QStringLiteral("drop"));
    // The 20 s bound only guards against a hang; adb should fail soon after the link goes.
    ASSERT_TRUE(pull->waitForFinished(20000));
    EXPECT_NE(pull->exitCode(), 0);

    // The rate is lifted before the reconnect check so the echo is not slowed. waitUntil retries
    // because adb needs some time to find the phone again.
    phone->control(QStringLiteral("rate off"));
    ASSERT_TRUE(waitUntil([&] {
        return onPhone(*phone, {QStringLiteral("shell"), QStringLiteral("echo back")})
                   .standardOutput == "back\n";
    })) << "adb reconnects to a dropped phone";
}

// An 8 MiB push with a budget of 1000000 bytes is cut part-way through its data. The phone must
// remove what it had written so far.
TEST(SimulatorFaultTest, dropAfterBytesCutsAPushAndLeavesNoPartialFile) {
    auto phone = startedPhone();
    QTemporaryDir local;
    const QByteArray bytes = noiseBytes(8 * 1024 * 1024);
    writeFile(local.filePath(QStringLiteral("big.bin")), bytes);
    const QString onDevice = QDir(phone->root()).filePath(QStringLiteral("big.bin"));
    const QStringList push = {QStringLiteral("push"), local.filePath(QStringLiteral("big.bin")),
                              QStringLiteral("/sdcard/big.bin")};

    phone->control(QStringLiteral("drop after 1000000"));
    const auto cut = onPhone(*phone, push);
    EXPECT_NE(cut.exitStatus, 0);
    // Removal happens on the phone after the link has gone, so this polls instead of checking
    // once.
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(onDevice); }))
        << "a broken push removes its partial file";

    // The budget is spent: once adb has reconnected, the same push goes through.
    ASSERT_TRUE(waitUntil([&] { return phone->state() == QStringLiteral("device"); }));
    // The same push is repeated unchanged. The budget was consumed by the first attempt, so
    // nothing cuts this one, and the file must match byte for byte.
    const auto whole = onPhone(*phone, push);
    EXPECT_EQ(whole.exitStatus, 0) << whole.standardError.toStdString();
    EXPECT_TRUE(readFile(onDevice) == bytes);
}

TEST(SimulatorFaultTest, dropCutsCommandInputAtTheExactByte) {
    auto phone = startedPhone();
    const QByteArray bytes = noiseBytes(1024 * 1024);
    const QString onDevice = QDir(phone->root()).filePath(QStringLiteral("cut.bin"));
    // exec carries the input raw, so every byte of stream data is a byte of the file.
    constexpr qsizetype cut = 300007;
    phone->control(QStringLiteral("drop after %1").arg(cut));
    // adb reports no failure here: exec has no exit status to lose.
    onPhone(*phone, {QStringLiteral("exec-in"), QStringLiteral("cat > /sdcard/cut.bin")}, bytes);
    // cat on the phone goes on writing after adb has returned, so the size is polled until it
    // reaches exactly the cut.
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(onDevice).size() == cut; }))
        << "the phone holds " << QFileInfo(onDevice).size() << " bytes";
    // Size alone could hide reordered or altered bytes, so the content must also equal the first
    // cut bytes of the input.
    EXPECT_TRUE(readFile(onDevice) == bytes.left(cut));
}

// A push spoken byte by byte through the adb server: SEND, one data chunk, DONE. The cut falls
// where the row says; the phone keeps the file only when the whole DONE reached it, and then
// whole. A push broken before that leaves no file, as adbd removes the file of a failed SEND.
struct PushCutCase {
    // Row label used in the test name through PrintTo.
    const char* reason;
    qsizetype cutBeforeEnd; // bytes of the push that no longer reach the phone
    // Whether the phone must hold the complete file once the link has dropped and come back.
    bool fileKept;
};

void PrintTo(const PushCutCase& c, std::ostream* out) {
    *out << c.reason;
}

// Each row starts its own phone, because a drop budget is consumed per phone.
class SimulatorPushCutTest : public testing::TestWithParam<PushCutCase> {};

TEST_P(SimulatorPushCutTest, dropCutsAPushAtTheExactByte) {
    const auto& c = GetParam();
    auto phone = startedPhone();
    const QByteArray data = noiseBytes(40000);
    // The sync stream is built by hand, so the cut point can be placed relative to its exact end.
    const QByteArray push =
        SyncProbe::message("SEND", QByteArrayLiteral("/sdcard/pushed.bin,33188")) +
        SyncProbe::message("DATA", data) + SyncProbe::message("DONE", 1700000000);
    // The budget is the whole stream minus cutBeforeEnd. With 0 every byte including DONE arrives;
    // with 1 the last byte of DONE is lost.
    phone->control(QStringLiteral("drop after %1").arg(push.size() - c.cutBeforeEnd));
    SyncProbe probe(*phone);
    ASSERT_TRUE(probe.connected());
    probe.write(push);
    // Reading waits for any reply before the checks below, so the phone has had the chance to act
    // on what it received.
    probe.read(8); // the phone's answer, if one comes before the link goes

    const QString onDevice = QDir(phone->root()).filePath(QStringLiteral("pushed.bin"));
    if (c.fileKept) {
        EXPECT_TRUE(waitUntil([&] { return readFile(onDevice) == data; }));
    } else {
        EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(onDevice); }))
            << "the phone holds " << QFileInfo(onDevice).size() << " bytes";
    }
    // The state is checked again after reconnection. A file removed or kept only while the link
    // was going down would otherwise pass unnoticed.
    ASSERT_TRUE(waitUntil([&] { return phone->state() == QStringLiteral("device"); }));
    EXPECT_EQ(QFileInfo::exists(onDevice), c.fileKept);
}

// Three rows: 20000 bytes short lands inside the 40000-byte data chunk; 1 byte short leaves DONE
// incomplete; 0 lets the whole push arrive.
INSTANTIATE_TEST_SUITE_P(CutPoints, SimulatorPushCutTest,
                         testing::Values(PushCutCase{"inside the data chunk", 20000, false},
                                         PushCutCase{"one byte short of the end", 1, false},
                                         PushCutCase{"after the last byte", 0, true}));

// A silent phone holds the request rather than refusing it. Once it speaks again, the same pending
// shell completes with its output and exit status 0.
TEST(SimulatorFaultTest, silentPhoneAnswersNothingUntilItSpeaksAgain) {
    auto phone = startedPhone();
    phone->control(QStringLiteral("silent on"));
    auto shell = startADB(*phone, {QStringLiteral("-s"), phone->serial(), QStringLiteral("shell"),
                                   QStringLiteral("echo answered")});
    // 1500 ms is long enough for an answering phone to reply, so a finish here means silence did
    // not hold.
    EXPECT_FALSE(shell->waitForFinished(1500)) << "a silent phone must not answer";
    phone->control(QStringLiteral("silent off"));
    ASSERT_TRUE(shell->waitForFinished(20000));
    EXPECT_EQ(shell->exitCode(), 0);
    EXPECT_EQ(shell->readAllStandardOutput(), "answered\n");
}

// Silence from the start keeps adb from completing its connection. The test expects the "offline"
// wording in adb's error.
TEST(SimulatorFaultTest, phoneSilentFromTheStartStaysOfflineUntilItAnswers) {
    Fixture::Options options;
    options.faults = {QStringLiteral("silent on")};
    // adb gives up connecting after its own time-out and lists the phone as offline.
    options.awaitedState = QStringLiteral("offline");
    auto phone = startedPhone(options);
    const auto offline = onPhone(*phone, {QStringLiteral("shell"), QStringLiteral("true")});
    EXPECT_NE(offline.exitStatus, 0);
    EXPECT_TRUE(offline.standardError.contains("offline")) << offline.standardError.toStdString();

    // Ending silence lets adb finish the handshake it gave up on, and the phone becomes usable.
    phone->control(QStringLiteral("silent off"));
    ASSERT_TRUE(phone->waitForState(QStringLiteral("device")));
    EXPECT_EQ(onPhone(*phone, {QStringLiteral("shell"), QStringLiteral("echo up")}).standardOutput,
              "up\n");
}

TEST(SimulatorFaultTest, rateLimitSlowsTransfers) {
    auto phone = startedPhone();
    QTemporaryDir local;
    const QByteArray bytes = noiseBytes(1500000);
    writeFile(QDir(phone->root()).filePath(QStringLiteral("slow.bin")), bytes);
    phone->control(QStringLiteral("rate 1000000"));
    // The timer starts after the rate is set, so it measures only the pull.
    QElapsedTimer timer;
    timer.start();
    const auto pulled = onPhone(*phone, {QStringLiteral("pull"), QStringLiteral("/sdcard/slow.bin"),
                                         local.filePath(QStringLiteral("slow.bin"))});
    // Only a lower bound: 1.5 MB at 1 MB/s cannot take less than about 1.5 s.
    EXPECT_GE(timer.elapsed(), 1200);
    // The slowed pull must still complete and deliver identical bytes.
    EXPECT_EQ(pulled.exitStatus, 0);
    EXPECT_TRUE(readFile(local.filePath(QStringLiteral("slow.bin"))) == bytes);
}

// One battery scenario: control commands applied in order, then the strings expected in the
// dumpsys battery report.
struct BatteryCase {
    const char* reason;
    std::vector<const char*> commands;
    const char* level;
    const char* status;
    const char* usbPowered;
};

// Test names show the reason rather than the bytes of the case.
void PrintTo(const BatteryCase& c, std::ostream* out) {
    *out << c.reason;
}

// One phone serves every row of the suite. Each row therefore sets both the level and the charging
// state, so that no value from an earlier row carries over.
class SimulatorBatteryTest : public PhonePerSuiteTest,
                             public testing::WithParamInterface<BatteryCase> {
protected:
    static void SetUpTestSuite() { startPhone(); }
};

TEST_P(SimulatorBatteryTest, batteryReportFollowsTheControl) {
    const auto& c = GetParam();
    for (const char* command : c.commands) {
        phone->control(QString::fromUtf8(command));
    }
    const QString report =
        QString::fromUtf8(phone->shell(QStringLiteral("dumpsys battery")).standardOutput);
    // The two leading spaces and the trailing newline anchor the match. For example, level 15
    // cannot match a line reading "level: 150", and "status:" cannot match inside another key.
    EXPECT_TRUE(
        report.contains(QStringLiteral("  level: ") + QLatin1String(c.level) + QLatin1Char('\n')))
        << c.reason << "\n"
        << report.toStdString();
    EXPECT_TRUE(
        report.contains(QStringLiteral("  status: ") + QLatin1String(c.status) + QLatin1Char('\n')))
        << c.reason << "\n"
        << report.toStdString();
    // The USB line is matched without a trailing newline, only by its value after the label.
    EXPECT_TRUE(report.contains(QStringLiteral("USB powered: ") + QLatin1String(c.usbPowered)))
        << c.reason;
}

// The full row differs from the charging row only in level, yet it expects a different status
// code. This shows that status depends on the level, not only on charging.
INSTANTIATE_TEST_SUITE_P(
    States, SimulatorBatteryTest,
    testing::Values(
        BatteryCase{"discharging", {"battery 15", "charging off"}, "15", "3", "false"},
        BatteryCase{"charging", {"battery 40", "charging on"}, "40", "2", "true"},
        BatteryCase{"full while plugged in", {"battery 100", "charging on"}, "100", "5", "true"},
        BatteryCase{"empty", {"battery 0", "charging off"}, "0", "3", "false"}));

// Both storage tests share one phone. The df test ends with "df off" so the other test sees the
// real report.
class SimulatorStorageReportTest : public PhonePerSuiteTest {
protected:
    static void SetUpTestSuite() { startPhone(); }
};

TEST_F(SimulatorStorageReportTest, dfReportsTheGivenFreeAndTotal) {
    // Splits the last df line into whitespace-separated fields. The test reads index 1 as total, 2
    // as used and 3 as free, all in KiB.
    auto lastLine = [] {
        return QString::fromUtf8(
                   phone->shell(QStringLiteral("df -k /sdcard | tail -n 1")).standardOutput)
            .split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    };
    // The arguments are free then total in bytes. Free is 262144000 / 1024 = 256000 KiB, total is
    // 1048576000 / 1024 = 1024000 KiB, and used is their difference, 768000.
    phone->control(QStringLiteral("df 262144000 1048576000"));
    const QStringList faked = lastLine();
    ASSERT_GE(faked.size(), 4);
    EXPECT_EQ(faked[1], QStringLiteral("1024000"));
    EXPECT_EQ(faked[2], QStringLiteral("768000"));
    EXPECT_EQ(faked[3], QStringLiteral("256000"));

    // Beyond 32 bits of kibibytes still comes out whole.
    phone->control(QStringLiteral("df 8796093022208 17592186044416"));
    // 8796093022208 / 1024 = 8589934592 KiB, which is 2^33 and does not fit in 32 bits.
    EXPECT_EQ(lastLine().value(3), QStringLiteral("8589934592"));

    phone->control(QStringLiteral("df off"));
    const QStringList real = lastLine();
    // The real report must not name the faked filesystem, and its total must differ from the faked
    // total.
    EXPECT_NE(real.value(0), QStringLiteral("/dev/fuse"));
    EXPECT_NE(real.value(1), faked[1]);
}

TEST_F(SimulatorStorageReportTest, refusedControlCommandsChangeNothing) {
    // Each refusal throws from control. "battery 101" is above 100, "df 10 5" has free above
    // total, and "explode" is no command.
    EXPECT_THROW(phone->control(QStringLiteral("battery 101")), std::runtime_error);
    EXPECT_THROW(phone->control(QStringLiteral("df 10 5")), std::runtime_error);
    EXPECT_THROW(phone->control(QStringLiteral("explode")), std::runtime_error);
    // After three refused commands the phone still answers normally.
    EXPECT_EQ(phone->shell(QStringLiteral("echo still")).standardOutput, "still\n");
}

} // namespace
