// The private folder where whole photos are copied to be decoded: modes and owners, one
// folder per run with a name nobody can guess, links never followed, and what a crashed run
// or an earlier version left behind swept away, while another user's things stay untouched.
#include "LocalTestFiles.h"
#include "media/thumbnails/PhotoCopyFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat statusOf(const QString& path) {
    struct stat status {};
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// The folder and its parents up to `root`, both included, are real folders of this user that
// nobody else may enter.
void expectPrivateUpTo(const QString& folder, const QString& root) {
    for (QString path = folder;; path = QFileInfo(path).absolutePath()) {
        const struct stat status = statusOf(path);
        EXPECT_TRUE(S_ISDIR(status.st_mode)) << path.toStdString();
        EXPECT_EQ(status.st_mode & 07777, 0700u) << path.toStdString();
        EXPECT_EQ(status.st_uid, ::geteuid()) << path.toStdString();
        if (QFileInfo(path) == QFileInfo(root)) {
            return;
        }
        ASSERT_TRUE(path.startsWith(root)) << path.toStdString();
    }
}

// Points the system's temporary directory somewhere else for as long as it lives.
class TemporaryDirectoryOverride {
public:
    explicit TemporaryDirectoryOverride(const QString& path) : previous_(qgetenv("TMPDIR")) {
        qputenv("TMPDIR", QFile::encodeName(path));
    }
    ~TemporaryDirectoryOverride() {
        if (previous_.isNull()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", previous_);
        }
    }

private:
    QByteArray previous_;
};

class PhotoCopyFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.isValid());
        previousMask = ::umask(022);
    }
    void TearDown() override { ::umask(previousMask); }

    QString path(const QString& relative) const { return scratch.filePath(relative); }

    QTemporaryDir scratch;
    mode_t previousMask = 0;
};

} // namespace

TEST_F(PhotoCopyFolderTest, eachRunHasItsOwnPrivateFolderWithARandomNameAndRemovesItAtTheEnd) {
    const QString root = path("caches/Copies");
    auto first = std::make_unique<PhotoCopyFolder>(root);
    PhotoCopyFolder second(root);
    const std::optional<QString> copy = first->newFolder();
    const std::optional<QString> another = first->newFolder();
    const std::optional<QString> other = second.newFolder();
    ASSERT_TRUE(copy && another && other);
    EXPECT_NE(*copy, *another);
    for (const QString& folder : {*copy, *another, *other}) {
        EXPECT_TRUE(entryNames(folder).isEmpty());
        expectPrivateUpTo(folder, root);
    }
    const QString firstRun = QFileInfo(*copy).absolutePath();
    const QString secondRun = QFileInfo(*other).absolutePath();
    EXPECT_EQ(QFileInfo(*another).absolutePath(), firstRun);
    EXPECT_NE(firstRun, secondRun) << "another run never shares a folder";
    EXPECT_NE(QFileInfo(firstRun).fileName(), QStringLiteral("run-XXXXXX"));

    writeFile(QDir(*copy).filePath("IMG_1.jpg"), "photo");
    first.reset();
    EXPECT_FALSE(QFileInfo::exists(firstRun));
    EXPECT_TRUE(QFileInfo::exists(*other)) << "a living run keeps its folder";
}

TEST_F(PhotoCopyFolderTest, whatACrashedRunLeftIsSweptAndALivingRunKeepsItsFolder) {
    const QString root = path("Copies");
    ASSERT_TRUE(QDir().mkpath(root));
    // A run that crashed: its lock file is there, but no process holds it.
    writeFile(root + "/run-crashed/.lock", "");
    writeFile(root + "/run-crashed/copy-1/IMG_2.jpg", "photo");
    // One that crashed before it took its lock.
    writeFile(root + "/run-early/copy-1/IMG_3.jpg", "photo");
    // A run of another process still going: it holds its lock.
    writeFile(root + "/run-living/.lock", "");
    writeFile(root + "/run-living/copy-1/IMG_4.jpg", "photo");
    const int held = ::open(QFile::encodeName(root + "/run-living/.lock").constData(), O_RDWR);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    // Links in the folder lead out of it; only the links go.
    writeFile(path("home/notes.txt"), "keep me");
    ASSERT_TRUE(QFile::link(path("home"), root + "/run-link"));
    ASSERT_TRUE(QFile::link(path("home/notes.txt"), root + "/stray.txt"));

    PhotoCopyFolder copies(root);
    const std::optional<QString> copy = copies.newFolder();
    ::close(held);
    ASSERT_TRUE(copy);
    const QString run = QFileInfo(QFileInfo(*copy).absolutePath()).fileName();
    QStringList expected{".lock", run, "run-living"};
    expected.sort();
    EXPECT_EQ(entryNames(root), expected);
    EXPECT_EQ(readFile(root + "/run-living/copy-1/IMG_4.jpg"), "photo");
    EXPECT_EQ(entryNames(path("home")), QStringList{"notes.txt"});
    EXPECT_EQ(readFile(path("home/notes.txt")), "keep me");
}

TEST_F(PhotoCopyFolderTest, aCopyFolderSwappedForALinkIsNeverEnteredAndNoLinkedRootIsUsed) {
    writeFile(path("home/notes.txt"), "keep me");
    const QString root = path("Copies");
    {
        PhotoCopyFolder copies(root);
        const std::optional<QString> copy = copies.newFolder();
        ASSERT_TRUE(copy);
        ASSERT_TRUE(QDir(*copy).removeRecursively());
        ASSERT_TRUE(QFile::link(path("home"), *copy));
        ASSERT_TRUE(QFile::link(path("home"), QFileInfo(*copy).absolutePath() + "/copy-link"));
    }
    EXPECT_EQ(entryNames(path("home")), QStringList{"notes.txt"});
    EXPECT_EQ(entryNames(root), QStringList{".lock"});

    // A root that is a link is not the user's own private folder.
    const QString linkedRoot = path("LinkedCopies");
    ASSERT_TRUE(QFile::link(path("home"), linkedRoot));
    PhotoCopyFolder linked(linkedRoot);
    EXPECT_FALSE(linked.newFolder());
    EXPECT_EQ(entryNames(path("home")), QStringList{"notes.txt"});
}

// Earlier versions copied photos into one fixed folder of the shared temporary directory.
TEST_F(PhotoCopyFolderTest, theSharedFolderOfEarlierVersionsGoesOnlyWhenItIsTheUsersOwn) {
    struct Case {
        const char* name;
        std::function<void(const QString& shared)> make;
        bool removed;
    };
    const std::vector<Case> cases{
        {"a folder this user made",
         [](const QString& shared) { writeFile(shared + "/1234/IMG_5.jpg", "photo"); }, true},
        {"a link another user placed",
         [this](const QString& shared) { ASSERT_TRUE(QFile::link(path("home"), shared)); }, false},
        {"a folder of another user",
         [](const QString& shared) {
             writeFile(shared + "/1234/IMG_5.jpg", "photo");
             // Only the superuser can hand a folder to someone else; others test the link.
             if (::geteuid() == 0) {
                 ASSERT_EQ(::chown(QFile::encodeName(shared).constData(), 65534, 65534), 0);
             } else {
                 ASSERT_TRUE(QDir(shared).removeRecursively());
                 ASSERT_TRUE(QFile::link(QDir::rootPath(), shared));
             }
         },
         false},
        {"a folder anyone may write into",
         [](const QString& shared) {
             writeFile(shared + "/1234/IMG_5.jpg", "photo");
             ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
         },
         false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        QTemporaryDir temporary;
        const TemporaryDirectoryOverride override(temporary.path());
        writeFile(path("home/notes.txt"), "keep me");
        const QString shared = temporary.filePath("PavrelRovEzezezaThumbnails");
        testCase.make(shared);

        PhotoCopyFolder copies(path("Copies"));
        const std::optional<QString> copy = copies.newFolder();
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->startsWith(temporary.path()));
        EXPECT_EQ(QFileInfo::exists(shared) || QFileInfo(shared).isSymLink(), !testCase.removed);
        EXPECT_EQ(entryNames(path("home")), QStringList{"notes.txt"});
    }
}
