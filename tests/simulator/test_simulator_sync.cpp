// Push, pull and listing against the simulated phone with the real adb: byte-identical copies of
// a large file and of a tree with awkward names, the product's listing loop, and 64-bit sizes.
#include "SimulatorTestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// SetUpTestSuite starts one phone that every test here shares, and each test works under names of
// its own on it.
class SimulatorSyncTest : public PhonePerSuiteTest {
protected:
    static void SetUpTestSuite() { startPhone(); }

    // Maps a path relative to the phone's storage to the host folder behind it; for example,
    // "Download/big.bin" stands for the device's /sdcard/Download/big.bin. Tests use it to check
    // results without going through adb.
    QString onPhone(const QString& relative) const {
        return QDir(phone->root()).filePath(relative);
    }

    // Prepends "-s" and the phone's serial so adb talks to this phone even when other devices are
    // attached.
    DeviceSimulatorFixture::ADBResult adbOnPhone(QStringList arguments) const {
        return phone->adb(QStringList{QStringLiteral("-s"), phone->serial()} + arguments);
    }
};

// Relative path → content of every regular file below `folder`, and the set of folders.
struct TreeContent {
    QMap<QString, QByteArray> files;
    QStringList folders;
    // The defaulted comparison checks both the file map and the sorted folder list.
    bool operator==(const TreeContent&) const = default;
};

// Walks the whole tree, including hidden and system entries, so names that start with dots are
// counted. Paths are relative to folder, so trees in different places compare equal. QMap keeps
// the file keys sorted, and the folder list is sorted at the end.
TreeContent treeContent(const QString& folder) {
    TreeContent content;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Links are skipped: they are neither counted as folders nor read through, so the pushed
        // link does not duplicate its target's files in the comparison.
        if (info.isSymLink()) {
            continue;
        }
        if (info.isDir()) {
            content.folders << base.relativeFilePath(path);
        } else {
            content.files[base.relativeFilePath(path)] = readFile(path);
        }
    }
    content.folders.sort();
    return content;
}

// Pushes 20 MiB of noise, checks the bytes in the phone's folder directly, then pulls them back
// into a second local file and checks again.
TEST_F(SimulatorSyncTest, twentyMebibyteFileRoundTripsByteIdentical) {
    QTemporaryDir local;
    const QByteArray bytes = noiseBytes(20 * 1024 * 1024);
    writeFile(local.filePath(QStringLiteral("big.bin")), bytes);
    const auto pushed =
        adbOnPhone({QStringLiteral("push"), local.filePath(QStringLiteral("big.bin")),
                    QStringLiteral("/sdcard/Download/big.bin")});
    ASSERT_EQ(pushed.exitStatus, 0) << pushed.standardError.toStdString();
    // The pushed file is compared with the original bytes in full, not just by size.
    EXPECT_TRUE(readFile(onPhone(QStringLiteral("Download/big.bin"))) == bytes);

    const auto pulled =
        adbOnPhone({QStringLiteral("pull"), QStringLiteral("/sdcard/Download/big.bin"),
                    local.filePath(QStringLiteral("back.bin"))});
    ASSERT_EQ(pulled.exitStatus, 0) << pulled.standardError.toStdString();
    EXPECT_TRUE(readFile(local.filePath(QStringLiteral("back.bin"))) == bytes);
}

// The folder and file names contain a quote, a pipe, spaces, a leading dash, Cyrillic letters,
// leading dots and a trailing space. Each of these breaks naive shell quoting or option parsing.
TEST_F(SimulatorSyncTest, folderTreeWithAwkwardNamesRoundTripsIdentical) {
    QTemporaryDir local;
    const QString tree = local.filePath(QStringLiteral("tree"));
    const QStringList folders = {QStringLiteral("it's"),
                                 QStringLiteral("it's/a|b"),
                                 QStringLiteral("it's/a|b/with space"),
                                 QStringLiteral("it's/a|b/with space/-leading"),
                                 QStringLiteral("Привет"),
                                 QStringLiteral(".hidden"),
                                 QStringLiteral("..dots"),
                                 QStringLiteral("two  spaces ")};
    // adb push sends files only, so every folder holds one.
    for (const auto& folder : folders) {
        // mkpath creates the intermediate folders as well.
        ASSERT_TRUE(QDir(tree).mkpath(folder));
        writeFile(QDir(tree).filePath(folder + QStringLiteral("/file 'q' |x| Привет.bin")),
                  noiseBytes(70000));
    }
    writeFile(QDir(tree).filePath(QStringLiteral("-dash.txt")), "dash");
    // A zero-byte file checks that an empty transfer still creates the file.
    writeFile(QDir(tree).filePath(QStringLiteral("empty")), {});
    // A relative link to "it's". treeContent leaves it out, so it is checked on its own below.
    ASSERT_TRUE(QFile::link(QStringLiteral("it's"), QDir(tree).filePath(QStringLiteral("link"))));
    const TreeContent original = treeContent(tree);

    // Pushing the folder to "/sdcard/" creates /sdcard/tree on the phone.
    const auto pushed = adbOnPhone({QStringLiteral("push"), tree, QStringLiteral("/sdcard/")});
    ASSERT_EQ(pushed.exitStatus, 0) << pushed.standardError.toStdString();
    const TreeContent onDevice = treeContent(onPhone(QStringLiteral("tree")));
    // Comparing the keys first shows which names went missing or changed, before the full
    // comparison of contents.
    EXPECT_EQ(onDevice.files.keys(), original.files.keys());
    EXPECT_TRUE(onDevice == original);
    // A link travels as a link, not as a copy of what it points at.
    EXPECT_EQ(QFileInfo(onPhone(QStringLiteral("tree/link"))).symLinkTarget(),
              onPhone(QStringLiteral("tree/it's")));

    const auto pulled = adbOnPhone({QStringLiteral("pull"), QStringLiteral("/sdcard/tree"),
                                    local.filePath(QStringLiteral("back"))});
    ASSERT_EQ(pulled.exitStatus, 0) << pulled.standardError.toStdString();
    const TreeContent back = treeContent(local.filePath(QStringLiteral("back")));
    // Only the original's files are checked. value() gives an empty array for a key missing from
    // back.
    for (auto it = original.files.cbegin(); it != original.files.cend(); ++it) {
        EXPECT_TRUE(back.files.value(it.key()) == it.value()) << it.key().toStdString();
    }
}

TEST_F(SimulatorSyncTest, pushCreatesMissingParentsAndKeepsTheModificationTime) {
    QTemporaryDir local;
    const QString file = local.filePath(QStringLiteral("note.txt"));
    writeFile(file, "note");
    // A fixed time in seconds, set on the local file before the push.
    const QDateTime stamp = QDateTime::fromSecsSinceEpoch(1500000000);
    {
        // The time is set through an open handle, which closes at the end of the scope before adb
        // reads the file.
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(stamp, QFileDevice::FileModificationTime));
    }
    const auto pushed = adbOnPhone(
        {QStringLiteral("push"), file, QStringLiteral("/storage/emulated/0/new/deep/note.txt")});
    ASSERT_EQ(pushed.exitStatus, 0) << pushed.standardError.toStdString();
    const QFileInfo onDevice(onPhone(QStringLiteral("new/deep/note.txt")));
    EXPECT_EQ(readFile(onDevice.filePath()), "note");
    // The times are compared in whole seconds.
    EXPECT_EQ(onDevice.lastModified().toSecsSinceEpoch(), stamp.toSecsSinceEpoch());
}

TEST_F(SimulatorSyncTest, pullOfAMissingFileFailsWithTheReason) {
    QTemporaryDir local;
    const auto pulled = adbOnPhone({QStringLiteral("pull"), QStringLiteral("/sdcard/missing.txt"),
                                    local.filePath(QStringLiteral("missing.txt"))});
    EXPECT_NE(pulled.exitStatus, 0);
    // adb prints its errors on standard output when that is not a terminal.
    const QByteArray said = pulled.standardOutput + pulled.standardError;
    EXPECT_TRUE(said.contains("No such file or directory")) << said.toStdString();
    // A failed pull leaves no local file behind.
    EXPECT_FALSE(QFileInfo::exists(local.filePath(QStringLiteral("missing.txt"))));
}

// Checks the shell loop the product uses to list a folder: three globs and one stat per entry. The
// expected lines are built from the same files as seen from the host.
TEST_F(SimulatorSyncTest, listingLoopReportsHiddenDotDotAndAwkwardNames) {
    const QString folder = QStringLiteral("list it's a|b Привет");
    ASSERT_TRUE(QDir(phone->root()).mkpath(folder + QStringLiteral("/dir")));
    ASSERT_TRUE(QDir(phone->root()).mkpath(QStringLiteral("empty listing")));
    const QStringList names = {QStringLiteral("plain.txt"),  QStringLiteral(".hidden"),
                               QStringLiteral("..double"),   QStringLiteral("...triple"),
                               QStringLiteral("-dash"),      QStringLiteral("it's"),
                               QStringLiteral("a|b"),        QStringLiteral("sp ace"),
                               QStringLiteral("Привет.txt"), QStringLiteral("zero")};
    QStringList expected;
    for (const auto& name : names) {
        const QString path = onPhone(folder + QLatin1Char('/') + name);
        // "zero" is written empty, so its type reads "regular empty file"; every other file holds
        // its own name.
        writeFile(path, name == QStringLiteral("zero") ? QByteArray() : name.toUtf8());
    }
    for (const auto& name : names + QStringList{QStringLiteral("dir")}) {
        const QFileInfo info(onPhone(folder + QLatin1Char('/') + name));
        // The type words match what stat's %F prints for these entries.
        const QString type = info.isDir()       ? QStringLiteral("directory")
                             : info.size() == 0 ? QStringLiteral("regular empty file")
                                                : QStringLiteral("regular file");
        // Each arg() fills the lowest remaining marker, so the calls fill %1 to %5 in order; the
        // two-argument form fills folder and name together.
        expected << QStringLiteral("%1|%2|%3|/sdcard/%4/%5")
                        .arg(type)
                        .arg(info.size())
                        .arg(info.lastModified().toSecsSinceEpoch())
                        .arg(folder, name);
    }
    // Both sides are sorted, because glob order need not match this list.
    expected.sort();

    auto listing = [&](const QString& path) {
        // Only the folder is quoted. The glob patterns stay outside the quotes so the shell
        // expands them.
        const QString q = shellQuoted(path);
        // "*" skips dot names, ".[!.]*" takes names with one leading dot, and "..?*" takes names
        // that start with two dots and have at least one more character, so "." and ".." are never
        // listed. An unmatched glob stays as its literal text, and the -e test drops it.
        return phone->shell(QStringLiteral("for f in ") + q + QStringLiteral("/* ") + q +
                            QStringLiteral("/.[!.]* ") + q +
                            QStringLiteral("/..?*; do [ -e \"$f\" ] || continue; stat -c "
                                           "'%F|%s|%Y|%n' \"$f\"; done"));
    };
    const auto listed = listing(QStringLiteral("/sdcard/") + folder);
    EXPECT_EQ(listed.exitStatus, 0);
    QStringList lines =
        QString::fromUtf8(listed.standardOutput).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    lines.sort();
    EXPECT_EQ(lines, expected);

    // In an empty folder all three globs stay unmatched and every literal fails -e, so the loop
    // prints nothing yet exits with 0.
    const auto empty = listing(QStringLiteral("/sdcard/empty listing"));
    EXPECT_EQ(empty.exitStatus, 0);
    EXPECT_EQ(empty.standardOutput, QByteArray());
}

// 5 GiB + 1 bytes, created in the phone's folder by resizing rather than by writing the contents.
TEST_F(SimulatorSyncTest, sizesBeyondThirtyTwoBitsSurvive) {
    const quint64 size = (quint64{5} << 30) + 1;
    {
        QFile huge(onPhone(QStringLiteral("huge.bin")));
        ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
        ASSERT_TRUE(huge.resize(static_cast<qint64>(size)));
    }
    // adb ls uses the 64-bit listing and prints the size in hexadecimal.
    const auto ls = adbOnPhone({QStringLiteral("ls"), QStringLiteral("/sdcard/")});
    ASSERT_EQ(ls.exitStatus, 0);
    // The first line that names huge.bin. value(0) gives an empty string if no such line came,
    // which fails the check below.
    const QString line = QString::fromUtf8(ls.standardOutput)
                             .split(QLatin1Char('\n'))
                             .filter(QStringLiteral("huge.bin"))
                             .value(0);
    // The second space-separated field is the size: 5 GiB + 1 is 0x140000001, printed as
    // "140000001".
    EXPECT_EQ(line.split(QLatin1Char(' ')).value(1), QString::number(size, 16))
        << line.toStdString();

    // SyncProbe talks to the sync service directly, so replies can be checked byte by byte; the
    // last argument of request is the number of reply bytes read.
    SyncProbe probe(*phone);
    ASSERT_TRUE(probe.connected());
    // The reply is 72 bytes: the echoed id in bytes 0 to 3, a 32-bit error at offset 4 and the
    // 64-bit size at offset 40.
    constexpr qsizetype statV2Size = 72;
    constexpr qsizetype sizeOffset = 40;
    for (const char* id : {"STA2", "LST2"}) {
        const QByteArray reply = probe.request(id, "/sdcard/huge.bin", statV2Size);
        EXPECT_EQ(reply.left(4), QByteArray(id));
        // An error of 0 means the stat succeeded.
        EXPECT_EQ(littleEndian<quint32>(reply, 4), 0u) << id;
        EXPECT_EQ(littleEndian<quint64>(reply, sizeOffset), size) << id;
    }
    const QByteArray missing = probe.request("STA2", "/sdcard/missing", statV2Size);
    // A missing path answers with error 2, which is ENOENT on Linux, in the same field.
    EXPECT_EQ(littleEndian<quint32>(missing, 4), 2u) << "ENOENT";
    // The first protocol version has 32 bits for a size; only the low bits fit.
    const QByteArray v1 = probe.request("STAT", "/sdcard/huge.bin", 16);
    // The 16-byte reply holds the size at offset 8 in 32 bits. 0x140000001 keeps only its low
    // bits, 0x40000001, which is 1073741825.
    EXPECT_EQ(littleEndian<quint32>(v1, 8), static_cast<quint32>(size));
}

} // namespace
