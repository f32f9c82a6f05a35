// Folder downloads whose small files come as one tar stream per batch, with the real adb on the
// simulated phone: hostile and long names arrive intact by stream, links and pipes never
// enter it, progress follows the stream's bytes, a cancelled stream ends adb and leaves only the
// previous items, a verified stream is proven by one digest run per batch, and a phone without
// tar (Android 7) gets the same folder by adb pull.
#include "PhoneIntegration.h"
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "device/transfer/CopyVerification.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDirIterator>
#include <QFile>

#include <sys/stat.h>

namespace {

// 9 May 2023, 10:00 UTC.
constexpr qint64 sourceTime = 1'683'626'400;

// Names that trip shells, tar's options and its 100-byte header field.
const QStringList hostileNames = {
    "line\nfeed",    "it's \"quoted\"",           "-rf",          "--no-recursion",
    "Фото отпуск 😀", QString(110, QChar(0x0416)), "$(id) `id` *",
};

DeviceFile folderItem(const QString& path) {
    return {path.section('/', -1), path, true, std::nullopt, {}};
}

class PhoneTarStream : public PhoneIntegrationTest {
protected:
    void TearDown() override {
        if (phone) {
            phone->control("rate off");
        }
        repository->setVerifiesCopies(false);
    }

    // The runs that digested copies, not the question which tool the phone has.
    qsizetype digestRuns() const {
        qsizetype runs = 0;
        for (const QStringList& call : runner->calls) {
            const QString command = call.join(' ');
            runs += command.contains("sha256sum") && !command.contains("command -v");
        }
        return runs;
    }

    // Downloads the phone's "tree" into the local folder, the runner's calls counted from here.
    TransferOutcome downloadTree() {
        runner->calls.clear();
        return blockingWait(
            repository->download(folderItem(deviceFolder() + "/tree"),
                                 DownloadDestination::directory(QUrl::fromLocalFile(localFolder())),
                                 "tree", device, std::nullopt, {}));
    }

    // A tree of the hostile names, as files at the top and in folders.
    QMap<QString, QByteArray> writeHostileTree(const QString& root) {
        QMap<QString, QByteArray> expected;
        for (const QString& name : hostileNames) {
            for (const QString& relative : {name, "folder " + name + "/" + name}) {
                const QByteArray content = noiseBytes(5000 + relative.size()) + relative.toUtf8();
                writeFile(root + "/" + relative, content);
                setModificationTime(root + "/" + relative, sourceTime);
                expected.insert(relative, content);
            }
            expected.insert("folder " + name + "/", {});
        }
        return expected;
    }
};

} // namespace

TEST_F(PhoneTarStream, bringsHostileAndLongNamesIntactByStream) {
    const QString source = hostPath(deviceFolder()) + "/tree";
    QMap<QString, QByteArray> expected = writeHostileTree(source);
    // A path far beyond the header's 100 bytes.
    const QString deep = QString("deep/") + QString(60, QChar(0x0431)) + "/" + QString(40, 'x');
    writeFile(source + "/" + deep, "deep file");
    setModificationTime(source + "/" + deep, sourceTime);
    expected.insert(deep, "deep file");
    expected.insert("deep/", {});
    expected.insert(deep.section('/', 0, 1) + "/", {});

    const TransferOutcome outcome = downloadTree();
    EXPECT_EQ(treeOf(localFolder() + "/tree"), expected);
    EXPECT_EQ(outcome.copied, 2 * hostileNames.size() + 1);
    // A batch holds each name once, so the names met twice take more streams.
    EXPECT_GE(runner->count("exec-out"), 1);
    EXPECT_EQ(runner->count("pull"), 0);
    for (auto file = expected.begin(); file != expected.end(); ++file) {
        if (!file.key().endsWith('/')) {
            EXPECT_EQ(modificationTime(localFolder() + "/tree/" + file.key()), sourceTime)
                << file.key().toStdString();
        }
    }
    EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
}

TEST_F(PhoneTarStream, aVerifiedStreamProvesHostileNamesWithOneDigestRunPerStream) {
    const QString source = hostPath(deviceFolder()) + "/tree";
    const QMap<QString, QByteArray> expected = writeHostileTree(source);
    repository->setVerifiesCopies(true);
    const TransferOutcome outcome = downloadTree();
    EXPECT_EQ(treeOf(localFolder() + "/tree"), expected);
    EXPECT_TRUE(outcome.notCopied.isEmpty());
    EXPECT_EQ(outcome.verified, outcome.copied);
    EXPECT_EQ(outcome.copied, 2 * hostileNames.size());
    EXPECT_EQ(runner->count("pull"), 0);
    EXPECT_EQ(digestRuns(), runner->count("exec-out"));
    EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
}

// One run digests many files; each answer line counts only for the path it names, so a file
// the phone cannot read differs alone instead of every file after it.
TEST_F(PhoneTarStream, copiesDifferByDigestOneByOneWhereTheirSourcesAreGoneOrChanged) {
    struct Case {
        QString name;
        bool onPhone;
        bool changedHere;
    };
    const Case cases[] = {
        {"a.bin", true, false},      {"gone.bin", false, false}, {"line\nfeed", true, false},
        {"changed.bin", true, true}, {"-rf", true, false},       {"z.bin", true, false},
    };
    QList<CopyPair> pairs;
    for (const Case& c : cases) {
        const QByteArray content = noiseBytes(3000) + c.name.toUtf8();
        if (c.onPhone) {
            writeFile(hostPath(deviceFolder()) + "/" + c.name, content);
        }
        QByteArray copy = content;
        if (c.changedHere) {
            copy[0] = char(copy[0] + 1);
        }
        writeFile(localFolder() + "/" + c.name, copy);
        pairs.append({localFolder() + "/" + c.name, deviceFolder() + "/" + c.name});
    }
    const DigestTool tool{"sha256sum", QCryptographicHash::Sha256};
    runner->calls.clear();
    const QList<qsizetype> differing =
        blockingWait(differingCopies(DeviceShell(*runner, device), tool, pairs));
    EXPECT_EQ(differing, (QList<qsizetype>{1, 3}));
    EXPECT_EQ(digestRuns(), 1);
}

TEST_F(PhoneTarStream, leavesLinksAndPipesOutOfTheStream) {
    const QString source = hostPath(deviceFolder()) + "/tree";
    writeFile(source + "/a.bin", noiseBytes(3000));
    writeFile(source + "/outside/secret.bin", "outside the tree");
    // A link to a file comes as that file, by adb pull; one to a folder and a pipe not at all.
    ASSERT_TRUE(QFile::link("a.bin", source + "/link.bin"));
    ASSERT_TRUE(QFile::link("outside", source + "/folder link"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(source + "/pipe").constData(), 0644), 0);

    const TransferOutcome outcome = downloadTree();
    const QMap<QString, QByteArray> expected{{"a.bin", noiseBytes(3000)},
                                             {"link.bin", noiseBytes(3000)},
                                             {"outside/", {}},
                                             {"outside/secret.bin", "outside the tree"}};
    EXPECT_EQ(treeOf(localFolder() + "/tree"), expected);
    EXPECT_EQ(outcome.notCopied,
              (QList<NotCopiedItem>{{"folder link", NotCopiedItem::Reason::linkToFolder},
                                    {"pipe", NotCopiedItem::Reason::specialFile}}));
    EXPECT_EQ(runner->count("exec-out"), 1);
    EXPECT_EQ(runner->count("pull"), 1);
}

TEST_F(PhoneTarStream, aStreamShowsProgressAndWhenCancelledEndsADBAndLeavesThePreviousItems) {
    const QString source = hostPath(deviceFolder()) + "/tree";
    const QString destination = localFolder() + "/tree";
    for (int index = 0; index < 40; ++index) {
        writeFile(QStringLiteral("%1/file %2.bin").arg(source).arg(index), noiseBytes(20'000));
        writeFile(QStringLiteral("%1/file %2.bin").arg(destination).arg(index), "previous");
    }
    phone->control("rate 100000");
    bool streaming = false;
    runner->beforeRun = [&](const QStringList& arguments) {
        streaming = streaming || arguments.contains("exec-out");
    };
    double fraction = 0;
    auto transfer = spawn(repository->download(
        folderItem(deviceFolder() + "/tree"),
        DownloadDestination::directory(QUrl::fromLocalFile(localFolder())), "tree", device,
        std::nullopt,
        [&](const TransferProgress& progress) { fraction = progress.fractionCompleted; }));
    // Progress moves with the stream's bytes, long before it ends.
    ASSERT_TRUE(waitUntil([&] { return (streaming && fraction > 0) || transfer.isFinished(); }));
    EXPECT_LT(fraction, 0.5);
    ASSERT_FALSE(transfer.isFinished());
    transfer.cancel();
    EXPECT_THROW(blockingWait(transfer), CancelledError);
    runner->beforeRun = {};
    phone->control("rate off");

    // adb's command line names the folder (other programs on this computer may run adb too);
    // the phone ends its own tar when it sees the stream closed.
    const QStringList adbRuns = processesMentioning(deviceFolder() + "/tree").filter("exec-out");
    EXPECT_TRUE(adbRuns.isEmpty()) << adbRuns.join("\n").toStdString();
    for (int index = 0; index < 40; ++index) {
        EXPECT_EQ(readFile(QStringLiteral("%1/file %2.bin").arg(destination).arg(index)),
                  "previous");
    }
    EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty())
        << transferLeftovers(localFolder()).join(", ").toStdString();
}

// Android 7 and 8 have no tar: the first stream fails and adb pull brings everything.
class PhoneWithoutTar : public PhoneTarStream {
protected:
    static void SetUpTestSuite() {
        DeviceSimulatorFixture::Options options;
        options.androidVersion = "7";
        startSuite(options);
    }
};

TEST_F(PhoneWithoutTar, getsTheFolderByPull) {
    const QString source = hostPath(deviceFolder()) + "/tree";
    const QMap<QString, QByteArray> expected = writeHostileTree(source);
    const TransferOutcome outcome = downloadTree();
    EXPECT_EQ(treeOf(localFolder() + "/tree"), expected);
    EXPECT_EQ(outcome.copied, 2 * hostileNames.size());
    EXPECT_EQ(runner->count("exec-out"), 1);
    EXPECT_GE(runner->count("pull"), 1);
    EXPECT_TRUE(transferLeftovers(localFolder()).isEmpty());
}
