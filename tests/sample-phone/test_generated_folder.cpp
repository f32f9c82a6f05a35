// The generator rewrites its output only when missing or outdated, and never deletes a folder
// it did not write.
#include "GeneratedFolder.h"
#include "LocalTestFiles.h"
#include "SampleReading.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void writeMarker(const QString& path, const QByteArray& content) {
    QFile file(path);
    // On failure, ASSERT returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// Writes one file through `folder` as the generator would.
void generate(const GeneratedFolder& folder, const QByteArray& content) {
    const QString partial = folder.beginWriting();
    writeMarker(partial + "/content.txt", content);
    folder.finishWriting();
}

class GeneratedFolderTest : public testing::Test {
protected:
    QTemporaryDir scratch;
    // The output folder is not created beforehand; each test decides whether it exists.
    QString output() const { return scratch.filePath("phone"); }
};

// A folder is up to date only when it exists and was written under the same fingerprint. Writing
// under another fingerprint replaces the content. Once the folder is deleted it is outdated again,
// even though its stamp remains.
TEST_F(GeneratedFolderTest, isOutdatedWhenMissingOrWrittenByAnotherGenerator) {
    const GeneratedFolder first(output(), "fingerprint-1");
    EXPECT_FALSE(first.isUpToDate()) << "missing";
    generate(first, "one");
    EXPECT_TRUE(first.isUpToDate());

    const GeneratedFolder second(output(), "fingerprint-2");
    EXPECT_FALSE(second.isUpToDate()) << "another generator";
    generate(second, "two");
    EXPECT_EQ(readFile(output() + "/content.txt"), "two");
    EXPECT_FALSE(QDir(output() + ".partial").exists());

    ASSERT_TRUE(QDir(output()).removeRecursively());
    EXPECT_FALSE(second.isUpToDate()) << "folder deleted, stamp left";
}

// A folder the generator did not write, holding one file, must make it exit non-zero with that
// message and leave the folder as found.
TEST_F(GeneratedFolderTest, generatorLeavesAForeignFolderIntactAndFails) {
    ASSERT_TRUE(QDir().mkpath(output()));
    writeMarker(output() + "/precious.txt", "keep me");
    QProcess generator;
    generator.start(SAMPLE_PHONE_GENERATOR, {"--output", output()});
    ASSERT_TRUE(generator.waitForFinished(120000));
    EXPECT_NE(generator.exitCode(), 0);
    EXPECT_TRUE(generator.readAllStandardError().contains("was not written by this tool"));
    EXPECT_EQ(readFile(output() + "/precious.txt"), "keep me");
    // Non-hidden entries are counted here; only the precious file may be present.
    EXPECT_EQ(QDir(output()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size(), 1);
}

// The second run must leave a file added by hand in place, which can only happen if it does not
// rewrite an up-to-date folder.
TEST_F(GeneratedFolderTest, generatorLeavesAnUpToDateFolderAlone) {
    QProcess generator;
    generator.start(SAMPLE_PHONE_GENERATOR, {"--output", output()});
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    // A file the generator does not write survives only if the second run changes nothing.
    writeMarker(output() + "/added by hand.txt", "mine");

    generator.start(SAMPLE_PHONE_GENERATOR, {"--output", output()});
    ASSERT_TRUE(generator.waitForFinished(120000));
    ASSERT_EQ(generator.exitCode(), 0) << generator.readAllStandardError().toStdString();
    EXPECT_EQ(readFile(output() + "/added by hand.txt"), "mine");
}

} // namespace
