// The thumbnail settings over a fresh preferences store, and the cache over a temporary
// folder: storing and reading, recency marks on a manual clock, trimming, clearing.
#include "async/BlockingWait.h"
#include "async/ManualClock.h"
#include "media/cache/ThumbnailCache.h"
#include "media/cache/ThumbnailSettingsManager.h"
#include "media/thumbnails/ThumbnailGeneration.h"
#include "platform/FreshPreferences.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <fcntl.h>
#include <sys/stat.h>

TEST(ThumbnailSettings, aFreshInstallationHasThumbnailsOffAndTheMediumLimit) {
    FreshPreferences preferences;
    const ThumbnailSettingsManager settings;
    EXPECT_FALSE(settings.isEnabled());
    EXPECT_EQ(settings.cacheLimit(), ThumbnailCacheLimit::medium);
    EXPECT_EQ(byteLimit(settings.cacheLimit()), 512'000'000);
}

// Each key falls back on its own. A flag stored as text or as the number 1 reads as false, yet a
// limit of 0 beside a real true keeps the flag true and only the limit becomes medium. Only the
// integers 256, 512, 1024 and 2048 read as limits; 300, the text "1024" and a byte count all give
// medium.
TEST(ThumbnailSettings, storedValuesOfTheWrongKindOrOutsideTheFourLimitsReadAsDefaults) {
    struct Case {
        const char* name;
        QVariant enabled;
        QVariant limit;
        bool expectedEnabled;
        ThumbnailCacheLimit expectedLimit;
    };
    const std::vector<Case> cases{
        {"both valid", true, 2048, true, ThumbnailCacheLimit::extraLarge},
        {"false and small", false, 256, false, ThumbnailCacheLimit::small},
        {"flag as text, limit not one of the four", "true", 300, false,
         ThumbnailCacheLimit::medium},
        {"flag as number, limit as text", 1, "1024", false, ThumbnailCacheLimit::medium},
        {"zero limit", true, 0, true, ThumbnailCacheLimit::medium},
        {"limit in bytes", true, 1'000'000'000, true, ThumbnailCacheLimit::medium},
    };
    for (const Case& testCase : cases) {
        // Each case gets its own fresh store, so values written for one case cannot show through
        // in the next.
        FreshPreferences preferences;
        Preferences& store = preferences.store();
        const QString enabledKey = QStringLiteral("thumbnailPreloadingEnabled");
        const QString limitKey = QStringLiteral("thumbnailCacheLimitMB");
        // The QVariant's type picks the setter, so the store holds the value in the kind the case
        // names, and the manager meets a value of the wrong kind on its own read.
        if (testCase.enabled.typeId() == QMetaType::Bool) {
            store.setBoolean(enabledKey, testCase.enabled.toBool());
        } else if (testCase.enabled.typeId() == QMetaType::QString) {
            store.setText(enabledKey, testCase.enabled.toString());
        } else {
            store.setInteger(enabledKey, testCase.enabled.toInt());
        }
        if (testCase.limit.typeId() == QMetaType::QString) {
            store.setText(limitKey, testCase.limit.toString());
        } else {
            store.setInteger(limitKey, testCase.limit.toLongLong());
        }
        // Built after the writes, so it reads what this case stored.
        const ThumbnailSettingsManager settings;
        EXPECT_EQ(settings.isEnabled(), testCase.expectedEnabled) << testCase.name;
        EXPECT_EQ(settings.cacheLimit(), testCase.expectedLimit) << testCase.name;
    }
}

TEST(ThumbnailSettings, everyAssignmentIsStoredAndTheLimitsAreDecimal) {
    FreshPreferences preferences;
    ThumbnailSettingsManager settings;
    // The spy counts only cacheLimitChanged, so setEnabled adds nothing; one setCacheLimit gives
    // exactly one signal.
    QSignalSpy limitChanges(&settings, &ThumbnailSettingsManager::cacheLimitChanged);
    settings.setEnabled(true);
    settings.setCacheLimit(ThumbnailCacheLimit::large);
    EXPECT_EQ(preferences.store().boolean("thumbnailPreloadingEnabled"), true);
    // The limit is stored as its megabyte figure, 1024 for large, not as a byte count.
    EXPECT_EQ(preferences.store().integer("thumbnailCacheLimitMB"), 1024);
    EXPECT_EQ(limitChanges.count(), 1);

    // A second manager over the same store shows both values were written through rather than only
    // held by the first instance.
    const ThumbnailSettingsManager reread;
    EXPECT_TRUE(reread.isEnabled());
    EXPECT_EQ(reread.cacheLimit(), ThumbnailCacheLimit::large);

    // The stored figures run 256, 512, 1024, 2048, but the byte limits are decimal: 1024 gives
    // 1,000,000,000 and 2048 gives 2,000,000,000, not their powers of two.
    EXPECT_EQ(byteLimit(ThumbnailCacheLimit::small), 256'000'000);
    EXPECT_EQ(byteLimit(ThumbnailCacheLimit::large), 1'000'000'000);
    EXPECT_EQ(byteLimit(ThumbnailCacheLimit::extraLarge), 2'000'000'000);
}

namespace {

// The largest qint64 as a limit means no store ever has to trim, so tests that are not about
// trimming keep every file.
constexpr qint64 noLimit = std::numeric_limits<qint64>::max();

// Files and folders alike; Qt sets times only through an open file.
void setModified(const QString& path, const QDateTime& time) {
    // The first timespec is the access time, left as it is by UTIME_OMIT; the second sets the
    // modification time in whole seconds, dropping any fraction of the QDateTime. With flags 0 a
    // link is followed, so its target's time changes.
    const timespec times[2] = {{0, UTIME_OMIT}, {time.toSecsSinceEpoch(), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0)
        << path.toStdString();
}

QDateTime modified(const QString& path) {
    return QFileInfo(path).lastModified();
}

// A sparse file: large sizes cost no disk.
void writeSized(const QString& path, qint64 size, const QDateTime& time) {
    QFile file(path);
    // Truncate empties an existing file, so the resize below leaves exactly the asked size, filled
    // with zeros.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_TRUE(file.resize(size));
    file.close();
    // The time is set last, after the resize and the close, so nothing done to the file afterwards
    // replaces it.
    setModified(path, time);
}

QImage smallImage(QRgb colour) {
    // Eight by six in one colour: the size the read-back checks compare against.
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A fixed time far in the past: a file found more than a year newer than this has had its time
// rewritten by the cache.
const QDateTime longAgo = QDateTime(QDate(2020, 1, 1), QTime(12, 0), Qt::UTC);

class ThumbnailCacheTest : public ::testing::Test {
protected:
    // Every test works inside root, so a temporary folder that could not be made stops the test at
    // once.
    void SetUp() override { ASSERT_TRUE(root.isValid()); }

    std::unique_ptr<ThumbnailCache> openCache(qint64 limit = noLimit) {
        auto cache = std::make_unique<ThumbnailCache>(folder(), limit, clock);
        // Waiting for the measurement makes diskUsageBytes count files a test wrote before opening
        // the cache, as the trimming tests need.
        blockingWait(cache->refreshDiskUsage());
        return cache;
    }

    // A subfolder that does not exist yet, so the cache's own creation of it can be checked.
    QString folder() const { return root.filePath("Thumbnails"); }
    QString file(const QString& name) const { return QDir(folder()).filePath(name); }

    void store(ThumbnailCache& cache, const QString& key, qint64 limit = noLimit) {
        const QImage image = smallImage(qRgb(10, 200, 30));
        // The cache receives the decoded image and its JPEG bytes together; jpegData's result is
        // taken as present.
        blockingWait(cache.storeThumbnail(image, *jpegData(image), key, limit));
    }

    QStringList entries() const {
        // Without QDir::Hidden, dot files such as ".hidden" are left out, and sorting by name lets
        // whole lists be compared.
        return QDir(folder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    QTemporaryDir root;
    // Handed to each cache the fixture opens, so advancing it moves the time the cache measures
    // its recency marks against.
    ManualClock clock;
};

} // namespace

TEST_F(ThumbnailCacheTest, storedThumbnailsAndMetadataAreReadBackFromMemoryAndFromDisk) {
    auto cache = openCache();
    EXPECT_TRUE(QFileInfo(folder()).isDir()) << "the folder is created with the cache";
    QSignalSpy usageChanges(cache.get(), &ThumbnailCache::diskUsageBytesChanged);
    store(*cache, "a1");
    PhotoMetadata metadata;
    metadata.pixelWidth = 4000;
    metadata.cameraModel = QStringLiteral("Pixel");
    blockingWait(cache->storeMetadata(metadata, "m1", noLimit));

    // Each key becomes its file name, with ".jpg" for an image and ".json" for metadata.
    EXPECT_EQ(entries(), (QStringList{"a1.jpg", "m1.json"}));
    // The usage is the sum of exactly these two files and nothing else in the folder.
    EXPECT_EQ(cache->diskUsageBytes(),
              QFileInfo(file("a1.jpg")).size() + QFileInfo(file("m1.json")).size());
    EXPECT_GE(usageChanges.count(), 1);
    EXPECT_TRUE(blockingWait(cache->image("a1")));

    // A second instance starts with empty memory, so these reads can only come from the disk
    // files.
    const auto reopened = openCache();
    const auto image = blockingWait(reopened->image("a1"));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), QSize(8, 6));
    EXPECT_EQ(blockingWait(reopened->metadata("m1")), metadata);
    EXPECT_FALSE(blockingWait(reopened->image("missing")));
    EXPECT_FALSE(blockingWait(reopened->metadata("missing")));
}

TEST_F(ThumbnailCacheTest, metadataThatIsNotValidJsonIsNeitherStoredNorRead) {
    auto cache = openCache();
    PhotoMetadata metadata;
    // Infinity has no JSON form, so the metadata cannot be written and no file appears.
    metadata.aperture = std::numeric_limits<double>::infinity();
    blockingWait(cache->storeMetadata(metadata, "bad", noLimit));
    EXPECT_FALSE(QFile::exists(file("bad.json")));

    // Written straight to disk, bypassing the cache, with the object cut off mid-value; reading it
    // gives nothing rather than partial fields.
    QFile broken(file("cut.json"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(R"({"pixelWidth":40)");
    broken.close();
    EXPECT_FALSE(blockingWait(cache->metadata("cut")));
}

TEST_F(ThumbnailCacheTest, aFailedWriteMeasuresTheFolderAgainAndKeepsTheImageInMemory) {
    auto cache = openCache();
    // A folder where the file should go makes the atomic move fail.
    ASSERT_TRUE(QDir().mkpath(file("blocked.jpg")));
    // other.jpg is written after the cache measured the folder, so its 1000 bytes show in
    // diskUsageBytes only if the failed write made the cache measure the folder again.
    writeSized(file("other.jpg"), 1000, longAgo);
    store(*cache, "blocked");
    EXPECT_EQ(cache->diskUsageBytes(), QFileInfo(file("blocked.jpg")).size() + 1000);
    EXPECT_TRUE(QFileInfo(file("blocked.jpg")).isDir());
    EXPECT_TRUE(blockingWait(cache->image("blocked")));
}

TEST_F(ThumbnailCacheTest, readingAnEntryMarksItUsedAtMostOnceAMinute) {
    auto cache = openCache();
    store(*cache, "k");
    const QString path = file("k.jpg");
    // Dated far back so that a rewrite by the cache is visible.
    setModified(path, longAgo);
    ASSERT_TRUE(blockingWait(cache->image("k")));
    EXPECT_GT(modified(path), longAgo.addYears(1)) << "the first use in a run rewrites the date";

    setModified(path, longAgo);
    // Ten seconds after the first mark is under a minute, so the time is left alone.
    clock.advance(std::chrono::seconds(10));
    ASSERT_TRUE(blockingWait(cache->image("k")));
    EXPECT_EQ(modified(path), longAgo) << "10 seconds later";

    // Ten plus 51 makes 61 seconds since the first mark, over a minute, so the next read rewrites
    // the time again.
    clock.advance(std::chrono::seconds(51));
    ASSERT_TRUE(blockingWait(cache->image("k")));
    EXPECT_GT(modified(path), longAgo.addYears(1)) << "61 seconds after the first";

    // Reading metadata marks its file in the same way as reading an image.
    PhotoMetadata metadata;
    metadata.iso = 100;
    blockingWait(cache->storeMetadata(metadata, "m", noLimit));
    setModified(file("m.json"), longAgo);
    ASSERT_TRUE(blockingWait(cache->metadata("m")));
    EXPECT_GT(modified(file("m.json")), longAgo.addYears(1));
}

TEST_F(ThumbnailCacheTest, trimmingRemovesTheOldestFilesUntilTheTotalIsWithinTheLimit) {
    // Made by hand because the files go in before the cache opens.
    ASSERT_TRUE(QDir().mkpath(folder()));
    // 300,000,000 bytes in six files, the oldest first.
    for (int index = 0; index < 6; ++index) {
        // f0 gets six days after longAgo and f5 one day, so f5 is the oldest and f0 the newest.
        writeSized(file(QStringLiteral("f%1.jpg").arg(index)), 50'000'000,
                   longAgo.addDays(6 - index));
    }
    // 900,000,000 bytes that would exceed every limit here if the cache counted them.
    writeSized(file(".hidden"), 900'000'000, longAgo);
    auto cache = openCache();
    EXPECT_EQ(cache->diskUsageBytes(), 300'000'000) << "hidden files are not the cache's";

    // 300,000,000 is over 256,000,000; removing f5 leaves 250,000,000, within the limit, so
    // trimming stops after one file.
    blockingWait(cache->enforceLimit(256'000'000));
    EXPECT_EQ(cache->diskUsageBytes(), 250'000'000);
    EXPECT_FALSE(QFile::exists(file("f5.jpg"))) << "the oldest goes";
    EXPECT_EQ(entries().size(), 5);

    // 250,000,000 is not above 250,000,000, so nothing is removed.
    blockingWait(cache->enforceLimit(250'000'000));
    EXPECT_EQ(entries().size(), 5) << "a total exactly at the limit removes nothing";
    EXPECT_EQ(cache->diskUsageBytes(), 250'000'000);
}

TEST_F(ThumbnailCacheTest, aFileThatCannotBeRemovedStaysCountedAndTrimmingGoesOn) {
    // A folder with content under a file's name cannot be removed as a file; dated oldest, it is
    // the first the trim tries.
    ASSERT_TRUE(QDir().mkpath(file("stuck.jpg/inside")));
    setModified(file("stuck.jpg"), longAgo);
    const qint64 stuckSize = QFileInfo(file("stuck.jpg")).size();
    writeSized(file("older.jpg"), 1000, longAgo.addDays(1));
    writeSized(file("newer.jpg"), 1000, longAgo.addDays(2));
    auto cache = openCache();
    // The total of stuckSize + 2000 exceeds stuckSize + 1000. stuck.jpg cannot go and stays
    // counted, older.jpg goes next, and the remaining stuckSize + 1000 is at the limit, so
    // newer.jpg stays.
    blockingWait(cache->enforceLimit(stuckSize + 1000));
    EXPECT_EQ(entries(), (QStringList{"newer.jpg", "stuck.jpg"}));
    EXPECT_EQ(cache->diskUsageBytes(), stuckSize + 1000);
}

TEST_F(ThumbnailCacheTest, storingTrimsAndAnEvictedKeyLeavesMemoryToo) {
    auto cache = openCache();
    store(*cache, "first");
    // Dated oldest so that first is the file the next store trims.
    setModified(file("first.jpg"), longAgo);
    const qint64 oneFile = QFileInfo(file("first.jpg")).size();
    // Both files hold the same image, so after writing second the total is twice oneFile; trimming
    // first leaves exactly oneFile, within the limit.
    store(*cache, "second", oneFile);
    EXPECT_EQ(entries(), QStringList{"second.jpg"});
    // Memory had first, yet reading it fails: evicting the file dropped the memory entry as well.
    EXPECT_FALSE(blockingWait(cache->image("first")));
    EXPECT_TRUE(blockingWait(cache->image("second")));
}

TEST_F(ThumbnailCacheTest, clearingEmptiesMemoryAndDiskAndKeepsTheFolder) {
    auto cache = openCache();
    store(*cache, "a");
    store(*cache, "b");
    ASSERT_GT(cache->diskUsageBytes(), 0);
    blockingWait(cache->clear());
    EXPECT_EQ(cache->diskUsageBytes(), 0);
    EXPECT_TRUE(QFileInfo(folder()).isDir());
    EXPECT_TRUE(entries().isEmpty());
    EXPECT_FALSE(blockingWait(cache->image("a")));
    EXPECT_FALSE(blockingWait(cache->image("b")));
}

TEST_F(ThumbnailCacheTest, theFolderAndEveryFileInItAreTheUsersAlone) {
    // With umask 022, new files default to 0644 and folders to 0755, so a 0600 or 0700 result
    // comes from modes the cache sets itself.
    const mode_t previousMask = ::umask(022);
    // A folder an earlier version made with the default mode.
    ASSERT_TRUE(QDir().mkpath(folder()));
    // The folder is already 0755 before the cache opens, so the 0700 checked below shows the cache
    // tightens an existing folder too.
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0755), 0);
    auto cache = openCache();
    store(*cache, "a");
    PhotoMetadata metadata;
    metadata.cameraMake = QStringLiteral("Maker");
    blockingWait(cache->storeMetadata(metadata, "a", noLimit));
    // Clearing and storing again checks that files written after a clear keep the private mode.
    blockingWait(cache->clear());
    store(*cache, "b");
    ::umask(previousMask);

    const auto modeOf = [](const QString& path) {
        struct stat status {};
        // lstat reports the entry itself rather than a link's target; masking with 07777 drops the
        // file-type bits and keeps the permission, setuid, setgid and sticky bits.
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
        return status.st_mode & 07777;
    };
    EXPECT_EQ(modeOf(folder()), 0700u);
    EXPECT_EQ(modeOf(file("b.jpg")), 0600u);
    // A reopened cache writing metadata covers the ".json" files as well.
    auto reopened = openCache();
    blockingWait(reopened->storeMetadata(metadata, "b", noLimit));
    EXPECT_EQ(modeOf(file("b.json")), 0600u);
}

TEST_F(ThumbnailCacheTest, aFolderThatIsALinkIsNeitherWrittenIntoNorEmptied) {
    QTemporaryDir elsewhere;
    writeSized(elsewhere.filePath("notes.txt"), 10, longAgo);
    // The cache's folder is a link to another folder holding a file of its own.
    ASSERT_TRUE(QFile::link(elsewhere.path(), folder()));
    auto cache = openCache();
    store(*cache, "a");
    // A limit of 0 would remove every file the cache counts; notes.txt surviving shows nothing
    // behind the link is trimmed.
    blockingWait(cache->enforceLimit(0));
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"notes.txt"});
    blockingWait(cache->clear());
    EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"notes.txt"});
    EXPECT_TRUE(QFileInfo(folder()).isDir() && !QFileInfo(folder()).isSymLink())
        << "clearing puts a private folder where the link was";
}

TEST_F(ThumbnailCacheTest, memoryHoldsThreeHundredImages) {
    auto cache = openCache();
    // 301 images, one more than memory holds.
    for (int index = 0; index < 301; ++index) {
        store(*cache, QString::number(index));
    }
    // With the folder gone, only memory can answer the reads below.
    QDir(folder()).removeRecursively();
    int inMemory = 0;
    for (int index = 0; index < 301; ++index) {
        inMemory += blockingWait(cache->image(QString::number(index))) ? 1 : 0;
    }
    // Exactly one image is missing; which one is not checked.
    EXPECT_EQ(inMemory, 300);
}
