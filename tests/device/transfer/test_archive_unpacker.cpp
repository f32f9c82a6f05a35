// The unpacker of the phone's tar streams on archives made byte by byte: what toybox writes
// (long names in GNU headers, line feeds, leading dashes) arrives intact, and a hostile archive
// is refused with nothing written outside the folder it was given, nothing followed and no link
// or special file created.
#include "LocalTestFiles.h"
#include "device/transfer/ArchiveUnpacker.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// One ustar header block as toybox writes it, and the data padded to blocks. `declaredSize`
// is the size the header claims, the data's own size when negative.
QByteArray tarEntry(const QByteArray& name, char type, const QByteArray& data,
                    qint64 declaredSize = -1, const QByteArray& linkTarget = {}) {
    QByteArray header(512, '\0');
    auto put = [&header](int offset, const QByteArray& field) {
        header.replace(offset, field.size(), field);
    };
    const qint64 size = declaredSize >= 0 ? declaredSize : data.size();
    put(0, name.left(100));
    put(100, "0000644");
    put(108, "0000000");
    put(116, "0000000");
    put(124, QByteArray::number(size, 8).rightJustified(11, '0'));
    put(136, "14530754567");
    put(148, "        ");
    header[156] = type;
    put(157, linkTarget.left(100));
    put(257, QByteArray("ustar  ", 8));
    unsigned sum = 0;
    for (const char byte : header) {
        sum += static_cast<unsigned char>(byte);
    }
    put(148, QByteArray::number(sum, 8).rightJustified(6, '0') + QByteArray(1, '\0'));
    QByteArray padded = data;
    padded.append(QByteArray((512 - data.size() % 512) % 512, '\0'));
    return header + padded;
}

// A regular file, with a GNU long-name header before it when the name needs one.
QByteArray fileEntry(const QByteArray& name, const QByteArray& data, qint64 declaredSize = -1) {
    QByteArray entry;
    if (name.size() > 100) {
        entry = tarEntry("././@LongLink", 'L', name + '\0');
    }
    return entry + tarEntry(name, '0', data, declaredSize);
}

QByteArray archiveEnd() {
    return QByteArray(1024, '\0');
}

const QByteArray firstData = noiseBytes(700);
const QByteArray secondData = noiseBytes(1300);

struct HostileCase {
    const char* title;
    // Entries placed before a whole, valid copy of both asked-for files would follow.
    std::function<QByteArray(const QString& outside)> archive;
};

const HostileCase hostileCases[] = {
    {"a path climbing out",
     [](const QString&) { return fileEntry("./../escaped.bin", firstData); }},
    {"an absolute path",
     [](const QString& outside) {
         return fileEntry(QFile::encodeName(outside + "/absolute.bin"), firstData);
     }},
    {"a link under an asked-for name",
     [](const QString& outside) {
         return tarEntry("./first.bin", '2', {}, 0, QFile::encodeName(outside + "/target.bin"));
     }},
    {"a hard link under an asked-for name",
     [](const QString&) { return tarEntry("./first.bin", '1', {}, 0, "./second.bin"); }},
    {"a folder under an asked-for name",
     [](const QString&) { return tarEntry("./first.bin", '5', {}); }},
    {"a pipe under an asked-for name",
     [](const QString&) { return tarEntry("./first.bin", '6', {}); }},
    {"a device under an asked-for name",
     [](const QString&) { return tarEntry("./first.bin", '3', {}); }},
    {"a name not asked for", [](const QString&) { return fileEntry("./third.bin", firstData); }},
    {"a size other than the listing's",
     [](const QString&) { return fileEntry("./first.bin", firstData + "x"); }},
    {"an asked-for file twice",
     [](const QString&) {
         return fileEntry("./first.bin", firstData) + fileEntry("./first.bin", firstData);
     }},
    {"a header whose size runs past the archive",
     [](const QString&) { return fileEntry("./first.bin", firstData, 1 << 20); }},
};

class ArchiveUnpacker : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(staging()));
        ASSERT_TRUE(QDir().mkpath(outside()));
        writeFile(outside() + "/target.bin", "outside");
    }

    QString staging() const { return root_.filePath("staging"); }
    // The archive as adb leaves it: in a file beside the staging folder's files.
    QString archiveFile(const QByteArray& archive) const {
        const QString path = staging() + "/stream.tar";
        writeFile(path, archive);
        return path;
    }
    QString outside() const { return root_.filePath("outside"); }

    ArchiveFiles askedFor() const {
        return {{"first.bin", {firstData.size(), staging() + "/1"}},
                {"second.bin", {secondData.size(), staging() + "/2"}}};
    }

    // Nothing but the staging folder's own files and the untouched outside file.
    void expectNothingOutsideStaging() const {
        EXPECT_EQ(entryNames(root_.path()), (QStringList{"outside", "staging"}));
        EXPECT_EQ(entryNames(outside()), QStringList{"target.bin"});
        EXPECT_EQ(readFile(outside() + "/target.bin"), "outside");
        for (const QString& name : entryNames(staging())) {
            if (name == "stream.tar") {
                continue;
            }
            const QFileInfo written(staging() + "/" + name);
            EXPECT_TRUE(written.isFile() && !written.isSymLink()) << name.toStdString();
        }
    }

    QTemporaryDir root_;
};

} // namespace

TEST_F(ArchiveUnpacker, writesWhatToyboxSendsUnderTheGivenPaths) {
    // Names as they come from the phone: longer than a header's 100 bytes, with line feeds,
    // quotes and leading dashes, not Latin.
    const QByteArray longName =
        QStringLiteral("./папка/%1.bin").arg(QString(80, QChar(0x0416))).toUtf8();
    const QByteArray oddName = "./-rf/line\nfeed \"quoted\" 'it''s'";
    const QByteArray empty;
    const QByteArray archive = fileEntry(longName, firstData) + fileEntry(oddName, secondData) +
                               fileEntry("./empty", empty) + archiveEnd();
    ASSERT_GT(longName.size(), 100);
    const ArchiveFiles files{{longName.mid(2), {firstData.size(), staging() + "/long"}},
                             {oddName.mid(2), {secondData.size(), staging() + "/odd"}},
                             {"empty", {0, staging() + "/empty"}}};
    unpackArchive(archiveFile(archive), files);
    EXPECT_EQ(readFile(staging() + "/long"), firstData);
    EXPECT_EQ(readFile(staging() + "/odd"), secondData);
    EXPECT_EQ(readFile(staging() + "/empty"), QByteArray());
    expectNothingOutsideStaging();
}

TEST_F(ArchiveUnpacker, refusesAnArchiveThatLeavesOutOrCutsAnAskedForFile) {
    const QByteArray whole =
        fileEntry("./first.bin", firstData) + fileEntry("./second.bin", secondData) + archiveEnd();
    const QByteArray withoutSecond = fileEntry("./first.bin", firstData) + archiveEnd();
    // Cut inside the second file's data, and inside its header.
    for (const QByteArray& archive :
         {withoutSecond, whole.left(512 + 1024 + 512 + 700), whole.left(512 + 1024 + 100)}) {
        QDir(staging()).removeRecursively();
        QDir().mkpath(staging());
        EXPECT_THROW(unpackArchive(archiveFile(archive), askedFor()), ArchiveRefused);
        expectNothingOutsideStaging();
    }
    EXPECT_THROW(unpackArchive(archiveFile("not an archive at all"), askedFor()), ArchiveRefused);
}

TEST_F(ArchiveUnpacker, neverWritesThroughALinkAlreadyAtTheGivenPath) {
    ASSERT_TRUE(QFile::link(outside() + "/target.bin", staging() + "/1"));
    const QByteArray archive =
        fileEntry("./first.bin", firstData) + fileEntry("./second.bin", secondData) + archiveEnd();
    EXPECT_THROW(unpackArchive(archiveFile(archive), askedFor()), ArchiveRefused);
    EXPECT_EQ(readFile(outside() + "/target.bin"), "outside");
}

class HostileArchive : public ArchiveUnpacker, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileArchive, isRefusedWithNothingWrittenOutsideStaging) {
    const QByteArray archive = GetParam().archive(outside()) + fileEntry("./first.bin", firstData) +
                               fileEntry("./second.bin", secondData) + archiveEnd();
    EXPECT_THROW(unpackArchive(archiveFile(archive), askedFor()), ArchiveRefused);
    expectNothingOutsideStaging();
    struct stat status {};
    EXPECT_NE(::lstat(QFile::encodeName(root_.filePath("escaped.bin")).constData(), &status), 0);
}

INSTANTIATE_TEST_SUITE_P(Entries, HostileArchive, ::testing::ValuesIn(hostileCases),
                         [](const ::testing::TestParamInfo<HostileCase>& info) {
                             QString title = QString::fromLatin1(info.param.title);
                             title.replace(QLatin1Char(' '), QLatin1Char('_'));
                             title.remove(QLatin1Char('-')).remove(QLatin1Char('\''));
                             return title.toStdString();
                         });
