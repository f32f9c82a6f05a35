// The phone over a slow link and with delayed acknowledgements, as the real adb meets them:
// copies, command output and input arrive whole whichever way the acknowledgements go, and a
// drop after a number of bytes still cuts at that exact byte while the link holds data in flight.
#include "SimulatorTestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

using Fixture = DeviceSimulatorFixture;

struct LinkCase {
    const char* reason;
    const char* android;
    bool delayedAcknowledgements; // offered by the adb server
    const char* link;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
    *out << c.reason;
}

std::unique_ptr<Fixture> startedPhone(const LinkCase& c) {
    Fixture::Options options;
    options.androidVersion = QString::fromLatin1(c.android);
    options.delayedAcknowledgements = c.delayedAcknowledgements;
    options.faults = {QStringLiteral("link %1").arg(QString::fromLatin1(c.link))};
    auto phone = std::make_unique<Fixture>(std::move(options));
    phone->start();
    return phone;
}

Fixture::ADBResult onPhone(const Fixture& phone, QStringList arguments,
                           const QByteArray& input = {}) {
    return phone.adb(QStringList{QStringLiteral("-s"), phone.serial()} + arguments, input);
}

// Relative path → content of every file below `folder`.
QMap<QString, QByteArray> filesBelow(const QString& folder) {
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[QDir(folder).relativeFilePath(path)] = readFile(path);
    }
    return files;
}

class SimulatorLinkTest : public testing::TestWithParam<LinkCase> {};

TEST_P(SimulatorLinkTest, everythingArrivesWhole) {
    auto phone = startedPhone(GetParam());
    QTemporaryDir local;

    // One file larger than the service's buffer and than adb's writes, up and down.
    const QByteArray big = noiseBytes(3 * 1024 * 1024 + 12345);
    writeFile(local.filePath(QStringLiteral("big.bin")), big);
    ASSERT_EQ(onPhone(*phone, {QStringLiteral("push"), local.filePath(QStringLiteral("big.bin")),
                               QStringLiteral("/sdcard/big.bin")})
                  .exitStatus,
              0);
    EXPECT_TRUE(readFile(QDir(phone->root()).filePath(QStringLiteral("big.bin"))) == big);
    ASSERT_EQ(onPhone(*phone, {QStringLiteral("pull"), QStringLiteral("/sdcard/big.bin"),
                               local.filePath(QStringLiteral("back.bin"))})
                  .exitStatus,
              0);
    EXPECT_TRUE(readFile(local.filePath(QStringLiteral("back.bin"))) == big);

    // Many small files: adb sends them one after another without waiting for each answer.
    const QString tree = local.filePath(QStringLiteral("tree"));
    for (int i = 0; i < 60; ++i) {
        writeFile(QStringLiteral("%1/d%2/f%3.bin").arg(tree).arg(i % 4).arg(i),
                  noiseBytes(100 + i * 997));
    }
    ASSERT_EQ(
        onPhone(*phone, {QStringLiteral("push"), tree, QStringLiteral("/sdcard/")}).exitStatus, 0);
    EXPECT_EQ(filesBelow(QDir(phone->root()).filePath(QStringLiteral("tree"))), filesBelow(tree));
    const QString pulled = local.filePath(QStringLiteral("pulled"));
    QDir().mkpath(pulled);
    ASSERT_EQ(onPhone(*phone, {QStringLiteral("pull"), QStringLiteral("/sdcard/tree"), pulled})
                  .exitStatus,
              0);
    EXPECT_EQ(filesBelow(pulled + QStringLiteral("/tree")), filesBelow(tree));

    // Command output and input, raw.
    const auto output =
        onPhone(*phone, {QStringLiteral("exec-out"), QStringLiteral("cat /sdcard/big.bin")});
    EXPECT_TRUE(output.standardOutput == big);
    // adb ends once it has sent the input; the phone's command writes on a moment longer.
    onPhone(*phone, {QStringLiteral("exec-in"), QStringLiteral("cat > /sdcard/in.bin")}, big);
    EXPECT_TRUE(waitUntil(
        [&] { return readFile(QDir(phone->root()).filePath(QStringLiteral("in.bin"))) == big; }));
    const auto shell = onPhone(*phone, {QStringLiteral("shell"),
                                        QStringLiteral("head -c 300000 /sdcard/big.bin; exit 3")});
    EXPECT_EQ(shell.exitStatus, 3);
    EXPECT_TRUE(shell.standardOutput == big.left(300000));
}

INSTANTIATE_TEST_SUITE_P(
    Links, SimulatorLinkTest,
    testing::Values(LinkCase{"delayed acknowledgements over loopback", "14", true, "off"},
                    LinkCase{"delayed acknowledgements over USB 2", "14", true, "usb2"},
                    LinkCase{"an acknowledgement per write over Wi-Fi", "14", false, "wifi"},
                    LinkCase{"offered by adb, not by Android 11", "11", true, "usb2"}));

class SimulatorLinkDropTest : public testing::TestWithParam<LinkCase> {};

// exec carries the data raw, so every byte of stream data is a byte of the file.
TEST_P(SimulatorLinkDropTest, dropAfterBytesCutsAtTheExactByteBothWays) {
    auto phone = startedPhone(GetParam());
    const QByteArray bytes = noiseBytes(1024 * 1024);
    constexpr qsizetype cut = 300007;

    phone->control(QStringLiteral("drop after %1").arg(cut));
    onPhone(*phone, {QStringLiteral("exec-in"), QStringLiteral("cat > /sdcard/cut.bin")}, bytes);
    const QString onDevice = QDir(phone->root()).filePath(QStringLiteral("cut.bin"));
    EXPECT_TRUE(waitUntil([&] { return QFileInfo(onDevice).size() == cut; }))
        << "the phone holds " << QFileInfo(onDevice).size() << " bytes";
    EXPECT_TRUE(readFile(onDevice) == bytes.left(cut));

    ASSERT_TRUE(phone->waitForState(QStringLiteral("device")));
    writeFile(QDir(phone->root()).filePath(QStringLiteral("whole.bin")), bytes);
    phone->control(QStringLiteral("drop after %1").arg(cut));
    const auto output =
        onPhone(*phone, {QStringLiteral("exec-out"), QStringLiteral("cat /sdcard/whole.bin")});
    // Bytes still on a slow link when it drops are lost, as on a pulled cable; none past the cut
    // ever arrives.
    EXPECT_LE(output.standardOutput.size(), cut);
    EXPECT_TRUE(bytes.startsWith(output.standardOutput));
}

INSTANTIATE_TEST_SUITE_P(
    Links, SimulatorLinkDropTest,
    testing::Values(LinkCase{"an acknowledgement per write over loopback", "14", false, "off"},
                    LinkCase{"delayed acknowledgements over USB 2", "14", true, "usb2"},
                    LinkCase{"an acknowledgement per write over Wi-Fi", "14", false, "wifi"}));

} // namespace
