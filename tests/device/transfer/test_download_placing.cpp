// The computer's side of a folder download on real files: copies land whole with their times
// over the previous items, and once the transfer is cancelled nothing more is placed or made.
#include "LocalTestFiles.h"
#include "async/CancellationToken.h"
#include "async/CancelledError.h"
#include "device/transfer/DownloadPlacing.h"
#include "device/transfer/LocalItems.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// 9 May 2023, 10:00 UTC.
constexpr double sourceTime = 1'683'626'400;

} // namespace

TEST(DownloadPlacing, placesEachCopyWithItsTimeOverThePreviousItemUnlessCancelled) {
    for (const bool cancelled : {false, true}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "running");
        QTemporaryDir root;
        // The staging batch folder holds the downloaded copies under their file names until they
        // are placed.
        const QString batchFolder = root.filePath("staging/1");
        const QString tree = root.filePath("tree");
        writeFile(batchFolder + "/a.bin", "new a");
        writeFile(batchFolder + "/b.bin", "new b");
        writeFile(tree + "/a.bin", "previous a");
        QDir().mkpath(tree + "/sub");
        // The first copy carries sourceTime and replaces an existing a.bin; the second has no time
        // and goes into the existing `sub` folder.
        const QList<BatchFile> files{
            {"/sdcard/tree/a.bin", "a.bin", 5, tree, sourceTime, "a.bin"},
            {"/sdcard/tree/sub/b.bin", "b.bin", 5, tree + "/sub", std::nullopt, "sub/b.bin"},
        };
        const std::shared_ptr<CancellationToken> cancellation = CancellationToken::create();
        // With a token cancelled before placing, the call throws at once: the previous a.bin
        // stays, b.bin is not made, and both copies remain in staging.
        if (cancelled) {
            cancellation->cancel();
            EXPECT_THROW(placeCopies(batchFolder, files, *cancellation), CancelledError);
            EXPECT_EQ(readFile(tree + "/a.bin"), "previous a");
            EXPECT_FALSE(localItemExists(tree + "/sub/b.bin"));
            EXPECT_EQ(entryNames(batchFolder), (QStringList{"a.bin", "b.bin"}));
        } else {
            placeCopies(batchFolder, files, *cancellation);
            EXPECT_EQ(readFile(tree + "/a.bin"), "new a");
            EXPECT_EQ(readFile(tree + "/sub/b.bin"), "new b");
            // Floored, because the modification time read back may carry a fraction of a second.
            EXPECT_EQ(std::floor(modificationSeconds(QFileInfo(tree + "/a.bin"))), sourceTime);
            // Placing moves the copies out of the batch folder, leaving it empty.
            EXPECT_TRUE(entryNames(batchFolder).isEmpty());
        }
        // No backup of a previous item stays behind.
        EXPECT_EQ(entryNames(tree), (QStringList{"a.bin", "sub"}));
    }
}

// Even with a folder entry in the plan, a token cancelled beforehand means `sub` is never created
// under the root.
TEST(DownloadPlacing, aCancelledPlanMakesNoFolder) {
    QTemporaryDir root;
    const QList<RemoteDirectoryEntry> entries{
        {"/sdcard/tree/sub", "sub", true, 0, sourceTime},
        {"/sdcard/tree/sub/a.bin", "sub/a.bin", false, 5, sourceTime},
    };
    const std::shared_ptr<CancellationToken> cancellation = CancellationToken::create();
    cancellation->cancel();
    EXPECT_THROW(planFolderDownload(entries, {}, root.path(), *cancellation), CancelledError);
    EXPECT_TRUE(entryNames(root.path()).isEmpty());
}
