// Folder transfers into folders that already exist, with the real adb and the simulated phone:
// what a merge leaves alone (items of the other kind in an item's place, links on the phone)
// and what it reports about them.
#include "PhoneIntegration.h"
#include "async/BlockingWait.h"

#include <QDirIterator>

#include <algorithm>

namespace {

class PhoneTransferMerges : public PhoneIntegrationTest {};

DeviceFile deviceFolderItem(const QString& path) {
    return {path.section('/', -1), path, true, std::nullopt, {}};
}

// Relative path → content of every file below `folder`, and "path/" for every folder.
QMap<QString, QByteArray> treeOf(const QString& folder) {
    QMap<QString, QByteArray> tree;
    QDirIterator iterator(folder, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
    while (iterator.hasNext()) {
        const QString path = iterator.next();
        const QString relative = path.mid(folder.size() + 1);
        if (iterator.fileInfo().isDir()) {
            tree.insert(relative + "/", {});
        } else {
            tree.insert(relative, readFile(path));
        }
    }
    return tree;
}

QList<NotCopiedItem> sortedByPath(QList<NotCopiedItem> items) {
    std::sort(items.begin(), items.end(),
              [](const NotCopiedItem& a, const NotCopiedItem& b) { return a.path < b.path; });
    return items;
}

// The source of a merge, and a destination where three of its items meet one of the other
// kind: a file where the source has a folder, and folders where it has files.
void writeMergeSource(const QString& root) {
    writeFile(root + "/photos/a.jpg", "a photo");
    writeFile(root + "/notes.txt", "notes");
    writeFile(root + "/deep/er/x.bin", "x");
    writeFile(root + "/deep/er/y.bin", "y");
    writeFile(root + "/plain.bin", "plain");
}

void writeClashingDestination(const QString& root) {
    writeFile(root + "/photos", "a file where the source has a folder");
    writeFile(root + "/notes.txt/inner.txt", "inside a folder where the source has a file");
    writeFile(root + "/deep/er/x.bin/kept.bin", "inside another such folder");
}

const QList<NotCopiedItem> expectedClashes{
    {"deep/er/x.bin", NotCopiedItem::Reason::folderInTheWay},
    {"notes.txt", NotCopiedItem::Reason::folderInTheWay},
    {"photos", NotCopiedItem::Reason::fileInTheWay},
};

// What the destination holds after the merge: everything it had, and the source's items that
// met nothing of the other kind.
const QMap<QString, QByteArray> expectedMergedTree{
    {"deep/", {}},
    {"deep/er/", {}},
    {"deep/er/x.bin/", {}},
    {"deep/er/x.bin/kept.bin", "inside another such folder"},
    {"deep/er/y.bin", "y"},
    {"notes.txt/", {}},
    {"notes.txt/inner.txt", "inside a folder where the source has a file"},
    {"photos", "a file where the source has a folder"},
    {"plain.bin", "plain"},
};

} // namespace

TEST_F(PhoneTransferMerges, anItemOfTheOtherKindDeepInTheTreeIsLeftAloneAndReported) {
    struct Case {
        const char* transfer;
        bool isUpload;
    };
    const Case cases[] = {{"upload", true}, {"download", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.transfer);
        const QString caseName = QString("merge ") + c.transfer;
        const QString phoneSide = hostPath(deviceFolder()) + "/" + caseName;
        const QString localSide = localFolder() + "/" + caseName;
        writeMergeSource((c.isUpload ? localSide : phoneSide) + "/album");
        writeClashingDestination((c.isUpload ? phoneSide : localSide) + "/album");
        const TransferOutcome outcome =
            c.isUpload ? blockingWait(repository->upload(QUrl::fromLocalFile(localSide + "/album"),
                                                         deviceFolder() + "/" + caseName, "album",
                                                         device, std::nullopt, {}))
                       : blockingWait(repository->download(
                             deviceFolderItem(deviceFolder() + "/" + caseName + "/album"),
                             DownloadDestination::directory(QUrl::fromLocalFile(localSide)),
                             "album", device, std::nullopt, {}));
        EXPECT_EQ(sortedByPath(outcome.notCopied), expectedClashes);
        EXPECT_EQ(outcome.copied, 2);
        EXPECT_EQ(treeOf((c.isUpload ? phoneSide : localSide) + "/album"), expectedMergedTree);
        EXPECT_TRUE(transferLeftovers(phoneSide).isEmpty());
        EXPECT_TRUE(transferLeftovers(localSide).isEmpty());
    }
}
