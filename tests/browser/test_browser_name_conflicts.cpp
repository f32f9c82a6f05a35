// Which transferred names clash with what the destination holds, and the "photo(2).jpg" names
// that avoid the clash, on the phone's side and on the computer's.
#include "browser/NameConflicts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Creates any missing parent folders, then writes `size` bytes of 'x'; a failed open ends only
// this helper through ASSERT_TRUE, not the calling test.
void writeFile(const QString& path, qint64 size) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
}

// The number goes before the last dot, so "archive.tar.gz" becomes "archive.tar(2).gz"; a name
// without a dot, one whose only dot leads it, or one ending in a dot gets the number at its end.
// Counting starts at 2 and skips taken candidates: with photo(2) and photo(3) taken, photo(4) is
// chosen.
TEST(NameConflicts, alternativeNamesKeepTheExtensionAndSkipTakenNumbers) {
    const struct {
        QString name;
        QStringList taken;
        QString expected;
    } cases[] = {
        {"photo.jpg", {}, "photo(2).jpg"},
        {"archive.tar.gz", {}, "archive.tar(2).gz"},
        {"DCIM", {}, "DCIM(2)"},
        {"photo.jpg", {"photo(2).jpg", "photo(3).jpg"}, "photo(4).jpg"},
        {".profile", {}, ".profile(2)"},
        {"notes.", {}, "notes.(2)"},
    };
    for (const auto& item : cases) {
        // The predicate is the only view of the destination that alternativeName gets; the stream
        // message names the failing case.
        EXPECT_EQ(alternativeName(
                      item.name,
                      [&](const QString& candidate) { return item.taken.contains(candidate); }),
                  item.expected)
            << item.name.toStdString();
    }
}

TEST(NameConflicts, uploadNamesClashWithTheFolderAndWithinTheBatch) {
    const QList<QUrl> urls{QUrl::fromLocalFile("/one/a.txt"), QUrl::fromLocalFile("/two/a.txt"),
                           QUrl::fromLocalFile("/one/notes.txt"),
                           QUrl::fromLocalFile("/one/B.txt")};
    // a.txt clashes though the folder lacks it, because two uploads share that name, and it is
    // reported once; notes.txt clashes with the folder.
    const QList<DeviceFile> shown{{"notes.txt", "/sdcard/notes.txt", false, 1, {}},
                                  {"b.txt", "/sdcard/b.txt", false, 1, {}}};
    // The device compares names exactly: B.txt is not b.txt.
    EXPECT_EQ(uploadConflicts(urls, shown), (QStringList{"a.txt", "notes.txt"}));
    QStringList other;
    // With alternative names the first a.txt keeps its name and the second becomes a(2).txt;
    // notes.txt becomes notes(2).txt, and B.txt stays since only b.txt is taken.
    for (const UploadItem& item : makeUploadItems(urls, {"notes.txt", "b.txt"}, true)) {
        other.append(item.name);
    }
    EXPECT_EQ(other, (QStringList{"a.txt", "a(2).txt", "notes(2).txt", "B.txt"}));
    QStringList replacing;
    // Without alternative names every upload keeps its name, duplicates included.
    for (const UploadItem& item : makeUploadItems(urls, {"notes.txt"}, false)) {
        replacing.append(item.name);
    }
    EXPECT_EQ(replacing, (QStringList{"a.txt", "a.txt", "notes.txt", "B.txt"}));
}

TEST(NameConflicts, downloadNamesCompareAsTheDestinationsFileSystemDoes) {
    const QList<DeviceFile> files{
        {"Photo.JPG", "/sdcard/Photo.JPG", false, 1, {}},
        {QString::fromUtf8("Cafe\xCC\x81.txt"), "/sdcard/c", false, 1, {}},
        {"cafe.txt", "/sdcard/cafe.txt", false, 1, {}},
        {"new.txt", "/sdcard/new.txt", false, 1, {}}};
    // Names already in the local destination; most differ from the device's names only in letter
    // case or in the form of the accented letter.
    const QSet<QString> existing{"photo.jpg", QString::fromUtf8("caf\xC3\xA9.TXT"), "new.txt"};
    struct Case {
        const char* reason;
        LocalNameComparison comparison;
        QStringList names;
    };
    // Exact: only new.txt matches a name in existing. Ignoring case: Photo.JPG meets photo.jpg and
    // the decomposed name meets the composed one written in another case, so both get (2);
    // cafe.txt meets nothing.
    const Case cases[] = {
        {"ext4: only the same name clashes",
         LocalNameComparison::exact,
         {"Photo.JPG", QString::fromUtf8("Cafe\xCC\x81.txt"), "cafe.txt", "new(2).txt"}},
        // A decomposed é is the composed one there, but e is never é.
        {"FAT, exFAT, case folding: letter case and the form of a letter do not count",
         LocalNameComparison::ignoringCase,
         {"Photo(2).JPG", QString::fromUtf8("Cafe\xCC\x81(2).txt"), "cafe.txt", "new(2).txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        QStringList names;
        // The braces build the destination description from the existing names and the comparison;
        // true asks for alternative names.
        for (const DownloadItem& item : makeDownloadItems(files, {existing, c.comparison}, true)) {
            names.append(item.name);
        }
        EXPECT_EQ(names, c.names);
    }

    // The test's own folder is on a file system that tells case apart, as ext4 does.
    QTemporaryDir folder;
    writeFile(folder.filePath("photo.jpg"), 1);
    writeFile(folder.filePath("new.txt"), 1);
    const QUrl destination = QUrl::fromLocalFile(folder.path());
    // localNameComparison inspects the real folder, so this expectation holds only on a
    // case-sensitive file system.
    EXPECT_EQ(localNameComparison(folder.path()), LocalNameComparison::exact);
    // With exact comparison Photo.JPG does not meet photo.jpg on disk, so only new.txt clashes.
    EXPECT_EQ(downloadConflicts(files, destination), QStringList{"new.txt"});
}

} // namespace
