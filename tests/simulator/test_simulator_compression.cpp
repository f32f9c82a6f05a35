// Push and pull with sync v2 against the real adb 34: the compression adb negotiates from
// Android 11 on, the first protocol version below, dry runs, and broken compressed streams.
// A compressible file that crosses a "drop after" budget smaller than itself proves that the
// bytes really travelled compressed.
#include "SimulatorTestSupport.h"
#include "services/SyncCompression.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

namespace {

using Fixture = DeviceSimulatorFixture;

// The file is 8 MiB, 8388608 bytes, and the budget is 1000000 bytes. Compressed log text passes
// under the budget, while the same file sent plain must cross it and be cut.
constexpr qsizetype fileSize = 8 * 1024 * 1024;
constexpr int budget = 1000000;

// Log-like text: every line differs, yet every compressor takes it to a small part of its size.
QByteArray compressibleBytes(qsizetype size) {
    // Each line is an eight-digit, zero-padded number plus a 38-byte tail, 46 bytes in all, so 8
    // MiB takes about 182363 lines. The extra 64 bytes reserved cover the last line's overshoot
    // before truncate().
    QByteArray bytes;
    bytes.reserve(size + 64);
    for (int line = 0; bytes.size() < size; ++line) {
        bytes += QByteArray::number(line).rightJustified(8, '0') +
                 " the phone wrote this line of its log\n";
    }
    bytes.truncate(size);
    return bytes;
}

// The phone's state is polled every 100 ms for up to 20 s until adb lists it as "device" again,
// which happens after a drop makes adb reconnect.
bool waitUntilListed(const Fixture& phone) {
    const QDeadlineTimer deadline(20000);
    while (phone.state() != QStringLiteral("device")) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}

// The path is polled every 50 ms for up to 10 s, since the phone may remove a partial file only
// after adb has already returned.
bool waitUntilGone(const QString& path) {
    const QDeadlineTimer deadline(10000);
    while (QFileInfo::exists(path)) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

class CompressionTest : public PhonePerSuiteTest {
protected:
    // A drop left armed or a reconnect still running from an earlier case would make this case
    // fail, so each case first cancels any drop and waits for the listing.
    void SetUp() override {
        PhonePerSuiteTest::SetUp();
        // A case cut short by a drop leaves adb reconnecting, and perhaps a budget unspent.
        phone->control(QStringLiteral("drop cancel"));
        ASSERT_TRUE(waitUntilListed(*phone));
    }

    // "-s" and the serial are put in front of the arguments, so every call reaches this suite's
    // phone.
    Fixture::ADBResult onPhone(QStringList arguments) const {
        return phone->adb(QStringList{QStringLiteral("-s"), phone->serial()} + arguments);
    }

    QString onDevice(const QString& name) const { return QDir(phone->root()).filePath(name); }

    // Each nonempty line that "adb features" prints is one feature name.
    QStringList features() const {
        return QString::fromUtf8(onPhone({QStringLiteral("features")}).standardOutput)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Each test gets a fresh temporary folder for its local files, removed with the test object.
    QTemporaryDir local_;
};

const QStringList versionTwoFeatures = {
    QStringLiteral("sendrecv_v2"), QStringLiteral("sendrecv_v2_brotli"),
    QStringLiteral("sendrecv_v2_lz4"), QStringLiteral("sendrecv_v2_zstd"),
    QStringLiteral("sendrecv_v2_dry_run_send")};

// The case runs once per algorithm. "any" lets adb choose among those the phone advertises.
class AndroidElevenCompressionTest : public CompressionTest,
                                     public testing::WithParamInterface<const char*> {
protected:
    static void SetUpTestSuite() {
        Fixture::Options options;
        options.androidVersion = QStringLiteral("11");
        startPhone(options);
    }
};

TEST_P(AndroidElevenCompressionTest, compressedPushAndPullAreByteIdenticalAndSmall) {
    const QString algorithm = QString::fromUtf8(GetParam());
    const QString name = QStringLiteral("log-%1.txt").arg(algorithm);
    const QByteArray text = compressibleBytes(fileSize);
    writeFile(local_.filePath(name), text);

    // Because the 8 MiB push must succeed with the drop armed at 1000000 bytes, the data must have
    // travelled compressed.
    phone->control(QStringLiteral("drop after %1").arg(budget));
    const auto pushed = onPhone({QStringLiteral("push"), QStringLiteral("-z"), algorithm,
                                 local_.filePath(name), QStringLiteral("/sdcard/") + name});
    ASSERT_EQ(pushed.exitStatus, 0) << pushed.standardError.toStdString();
    EXPECT_TRUE(readFile(onDevice(name)) == text);
    // The drop is armed again for the pull, so the pull is likewise held under the budget.
    phone->control(QStringLiteral("drop after %1").arg(budget));
    const auto pulled =
        onPhone({QStringLiteral("pull"), QStringLiteral("-z"), algorithm,
                 QStringLiteral("/sdcard/") + name, local_.filePath(QStringLiteral("back.txt"))});
    ASSERT_EQ(pulled.exitStatus, 0) << pulled.standardError.toStdString();
    EXPECT_TRUE(readFile(local_.filePath(QStringLiteral("back.txt"))) == text);
    // The drop is cancelled before the noise transfers, since noise does not compress and would
    // cross the budget.
    phone->control(QStringLiteral("drop cancel"));

    // Incompressible data grows a little; the phone still sends it in adb's 64 KiB messages.
    const QByteArray noise = noiseBytes(3 * 1024 * 1024 + 17);
    writeFile(local_.filePath(QStringLiteral("noise.bin")), noise);
    ASSERT_EQ(
        onPhone({QStringLiteral("push"), QStringLiteral("-z"), algorithm,
                 local_.filePath(QStringLiteral("noise.bin")), QStringLiteral("/sdcard/noise.bin")})
            .exitStatus,
        0);
    EXPECT_TRUE(readFile(onDevice(QStringLiteral("noise.bin"))) == noise);
    ASSERT_EQ(onPhone({QStringLiteral("pull"), QStringLiteral("-z"), algorithm,
                       QStringLiteral("/sdcard/noise.bin"),
                       local_.filePath(QStringLiteral("noise-back.bin"))})
                  .exitStatus,
              0);
    EXPECT_TRUE(readFile(local_.filePath(QStringLiteral("noise-back.bin"))) == noise);
}

TEST_P(AndroidElevenCompressionTest, dropInACompressedPushLeavesNoFile) {
    const QString algorithm = QString::fromUtf8(GetParam());
    // Noise cannot compress under the budget, so the drop always cuts this push. The phone must
    // then remove the file it had begun.
    writeFile(local_.filePath(QStringLiteral("big.bin")), noiseBytes(fileSize));
    phone->control(QStringLiteral("drop after %1").arg(budget));
    const auto cut = onPhone({QStringLiteral("push"), QStringLiteral("-z"), algorithm,
                              local_.filePath(QStringLiteral("big.bin")),
                              QStringLiteral("/sdcard/cut-") + algorithm});
    EXPECT_NE(cut.exitStatus, 0);
    EXPECT_TRUE(waitUntilGone(onDevice(QStringLiteral("cut-") + algorithm)));
}

INSTANTIATE_TEST_SUITE_P(Algorithms, AndroidElevenCompressionTest,
                         testing::Values("any", "brotli", "lz4", "zstd"));

class AndroidElevenSyncTest : public CompressionTest {
protected:
    static void SetUpTestSuite() {
        Fixture::Options options;
        options.androidVersion = QStringLiteral("11");
        startPhone(options);
    }
};

TEST_F(AndroidElevenSyncTest, advertisesVersionTwoWithEveryCompression) {
    const QStringList announced = features();
    for (const auto& feature : versionTwoFeatures) {
        EXPECT_TRUE(announced.contains(feature)) << feature.toStdString();
    }
}

// -Z: version two without compression carries every byte, so the budget cuts it.
TEST_F(AndroidElevenSyncTest, uncompressedPushCarriesEveryByte) {
    writeFile(local_.filePath(QStringLiteral("log.txt")), compressibleBytes(fileSize));
    phone->control(QStringLiteral("drop after %1").arg(budget));
    const auto cut =
        onPhone({QStringLiteral("push"), QStringLiteral("-Z"),
                 local_.filePath(QStringLiteral("log.txt")), QStringLiteral("/sdcard/log.txt")});
    EXPECT_NE(cut.exitStatus, 0);
    EXPECT_TRUE(waitUntilGone(onDevice(QStringLiteral("log.txt"))));
}

// -n sends the data as a dry run, so the phone must report success and create nothing.
TEST_F(AndroidElevenSyncTest, dryRunPushWritesNothing) {
    writeFile(local_.filePath(QStringLiteral("dry.bin")), noiseBytes(1024 * 1024));
    const auto dry =
        onPhone({QStringLiteral("push"), QStringLiteral("-n"),
                 local_.filePath(QStringLiteral("dry.bin")), QStringLiteral("/sdcard/dry.bin")});
    EXPECT_EQ(dry.exitStatus, 0) << dry.standardError.toStdString();
    EXPECT_FALSE(QFileInfo::exists(onDevice(QStringLiteral("dry.bin"))));
}

// A broken stream spoken directly: SND2 with its setup, DATA, DONE. The phone answers FAIL with
// the reason and keeps no file.
struct BrokenStreamCase {
    // Each case holds a reason for the test name and the flag word sent in the setup. It also
    // holds a function that builds the DATA payload and the exact FAIL text expected back.
    const char* reason;
    quint32 flags;
    std::function<QByteArray()> data;
    const char* failure;
};

void PrintTo(const BrokenStreamCase& c, std::ostream* out) {
    *out << c.reason;
}

// The whole input goes to the encoder in one call, giving a complete stream that the cases then
// cut short or extend.
QByteArray encoded(devicesim::SyncCompression compression, const QByteArray& bytes) {
    std::string stream;
    devicesim::SyncEncoder::create(compression)
        ->encode(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), true,
                 stream);
    return QByteArray::fromStdString(stream);
}

class BrokenStreamTest : public AndroidElevenSyncTest,
                         public testing::WithParamInterface<BrokenStreamCase> {};

TEST_P(BrokenStreamTest, phoneFailsThePushAndKeepsNoFile) {
    // The broken stream is written to the sync service directly, because adb itself would not send
    // a damaged or contradictory stream.
    const auto& c = GetParam();
    SyncProbe probe(*phone);
    ASSERT_TRUE(probe.connected());
    const QByteArray path = "/sdcard/broken.bin";
    // The setup message carries the mode 0100644, a regular file with rw-r--r--, in its length
    // field, followed by the four-byte little-endian flags. DONE carries the modification time in
    // its length field.
    QByteArray setup = SyncProbe::message("SND2", 0100644);
    const quint32 flags = qToLittleEndian(c.flags);
    setup.append(reinterpret_cast<const char*>(&flags), 4);
    probe.write(SyncProbe::message("SND2", path) + setup + SyncProbe::message("DATA", c.data()) +
                SyncProbe::message("DONE", 1500000000u));
    // The first 8 bytes are the reply id and the little-endian length of the reason that follows.
    // That length says how many more bytes to read.
    const QByteArray reply = probe.read(8);
    ASSERT_EQ(reply.left(4), "FAIL");
    EXPECT_EQ(probe.read(littleEndian<quint32>(reply, 4)), c.failure);
    EXPECT_FALSE(QFileInfo::exists(onDevice(QStringLiteral("broken.bin"))));
}

// The flags are single bits. zstd with lz4 gives 6, which the phone must name as multiple flags.
// 16 lies outside all three bits and must be named as unknown.
constexpr quint32 brotliFlag = 1;
constexpr quint32 lz4Flag = 2;
constexpr quint32 zstdFlag = 4;
using devicesim::SyncCompression;

// 50000 bytes of noise stay about that size once encoded, so keeping the first 30000 bytes cuts
// every stream partway.
INSTANTIATE_TEST_SUITE_P(
    Streams, BrokenStreamTest,
    testing::Values(
        BrokenStreamCase{"not a stream at all", zstdFlag,
                         [] { return QByteArray("this is not zstd"); }, "decompress failed"},
        BrokenStreamCase{
            "a Zstandard frame cut short", zstdFlag,
            [] { return encoded(SyncCompression::zstd, noiseBytes(50000)).left(30000); },
            "decompress failed"},
        BrokenStreamCase{
            "an LZ4 frame cut short", lz4Flag,
            [] { return encoded(SyncCompression::lz4, noiseBytes(50000)).left(30000); },
            "decompress failed"},
        BrokenStreamCase{
            "a Brotli stream cut short", brotliFlag,
            [] { return encoded(SyncCompression::brotli, noiseBytes(50000)).left(30000); },
            "decompress failed"},
        BrokenStreamCase{"data after the end of the frame", zstdFlag,
                         [] { return encoded(SyncCompression::zstd, "whole") + "more"; },
                         "decompress failed"},
        BrokenStreamCase{"two compressions at once", zstdFlag | lz4Flag,
                         [] { return QByteArray(); }, "multiple compression flags received: 6"},
        BrokenStreamCase{"a flag adbd does not know", 16, [] { return QByteArray(); },
                         "unknown flags: 16"}));

// Android 10 is the version before sync v2 is negotiated, so adb has to use the first protocol
// version.
class AndroidTenSyncTest : public CompressionTest {
protected:
    static void SetUpTestSuite() {
        Fixture::Options options;
        options.androidVersion = QStringLiteral("10");
        startPhone(options);
    }
};

// None of the version two features may be advertised. The rest of the test shows that -z then has
// no effect on the bytes sent.
TEST_F(AndroidTenSyncTest, pushAndPullUseTheFirstVersionUncompressed) {
    const QStringList announced = features();
    for (const auto& feature : versionTwoFeatures) {
        EXPECT_FALSE(announced.contains(feature)) << feature.toStdString();
    }
    const QByteArray text = compressibleBytes(fileSize);
    writeFile(local_.filePath(QStringLiteral("log.txt")), text);
    const QStringList push = {QStringLiteral("push"), QStringLiteral("-z"), QStringLiteral("any"),
                              local_.filePath(QStringLiteral("log.txt")),
                              QStringLiteral("/sdcard/log.txt")};
    // Asked to compress, adb still sends every byte: the budget cuts the push.
    phone->control(QStringLiteral("drop after %1").arg(budget));
    EXPECT_NE(onPhone(push).exitStatus, 0);
    EXPECT_TRUE(waitUntilGone(onDevice(QStringLiteral("log.txt"))));

    // The drop left adb reconnecting, so the second push waits for the listing. It runs without a
    // drop armed and must copy the file whole.
    ASSERT_TRUE(waitUntilListed(*phone));
    const auto pushed = onPhone(push);
    ASSERT_EQ(pushed.exitStatus, 0) << pushed.standardError.toStdString();
    EXPECT_TRUE(readFile(onDevice(QStringLiteral("log.txt"))) == text);
    const auto pulled =
        onPhone({QStringLiteral("pull"), QStringLiteral("-z"), QStringLiteral("any"),
                 QStringLiteral("/sdcard/log.txt"), local_.filePath(QStringLiteral("back.txt"))});
    ASSERT_EQ(pulled.exitStatus, 0) << pulled.standardError.toStdString();
    EXPECT_TRUE(readFile(local_.filePath(QStringLiteral("back.txt"))) == text);
}

} // namespace
