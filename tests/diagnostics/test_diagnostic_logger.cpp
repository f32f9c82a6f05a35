// The session log on disk: the first line, appending, rotation, pruning and unwritable folders.
#include "diagnostics/DiagnosticLogger.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class DiagnosticLoggerFiles : public testing::Test {
protected:
    // The folder sits inside the temporary root and is not created here. The logger makes it on
    // its first write, and the unwritable-folder test relies on this by putting a plain file in
    // its place.
    QString logDirectory() const { return root.filePath("Diagnostics"); }

    // The clock lambda reads the fixture's `now` on every call. Moving `now` after construction
    // therefore moves the time of later events, and the logger must not outlive the fixture.
    std::unique_ptr<DiagnosticLogger> makeLogger(const DiagnosticFields& sessionFields = {}) {
        return std::make_unique<DiagnosticLogger>(logDirectory(), sessionFields,
                                                  [this] { return now; });
    }

    // Hidden files are listed too, so a dot-file left in the folder would still be counted. Names
    // come sorted, which lets the pruning test compare against a sorted list.
    QStringList sessionFiles() const {
        return QDir(logDirectory()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // A missing file gives an empty list with no failure. An empty file also gives an empty list,
    // since "" splits into one empty piece that takeLast removes.
    static QStringList lines(const QString& path) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QStringList result = QString::fromUtf8(file.readAll()).split('\n');
        EXPECT_EQ(result.takeLast(), QString()) << "every line ends with a line feed";
        return result;
    }

    // Pads with 'x' bytes and adds no line feed, so the padding never ends in a complete line.
    static void growTo(const QString& path, qint64 size) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::Append));
        // Fails when the file is already larger than `size`, since the byte count written below
        // would be negative.
        ASSERT_LE(file.size(), size);
        file.write(QByteArray(size - file.size(), 'x'));
    }

    QTemporaryDir root;
    QDateTime now = QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56), Qt::UTC);
};

TEST_F(DiagnosticLoggerFiles, sessionStartsWithItsOwnFileAndFirstLine) {
    auto logger = makeLogger({{"app_version", "1.7"}, {"adb_version", "34.0.4"}});
    logger->log(DiagnosticEvent::applicationLaunched);

    ASSERT_EQ(sessionFiles().size(), 1);
    EXPECT_EQ(QFileInfo(logger->currentLogPath()).fileName(), sessionFiles().first());
    // 1714566896 is `now` in Unix seconds: 2024-05-01 00:00 UTC is 1714521600, plus 45296 seconds
    // for 12:34:56.
    EXPECT_TRUE(QRegularExpression("^session-1714566896-[0-9A-F]{8}\\.log$")
                    .match(sessionFiles().first())
                    .hasMatch());
    // Fields are written as key=value in key order: app_version was passed first, yet adb_version
    // comes first on the line.
    EXPECT_EQ(
        lines(logger->currentLogPath()),
        (QStringList{"2024-05-01T12:34:56Z session.started adb_version=34.0.4 app_version=1.7",
                     "2024-05-01T12:34:56Z application.launched"}));
}

TEST_F(DiagnosticLoggerFiles, eachLaunchWritesANewFileAndKeepsTheOldOne) {
    // The first logger is a temporary destroyed at the end of this statement, and its file must
    // stay holding only its session.started line. Both loggers read the same `now`, so the two
    // names share their seconds and differ only in the hex part.
    const QString firstPath = makeLogger()->currentLogPath();
    auto second = makeLogger();
    second->log(DiagnosticEvent::applicationLaunched);

    EXPECT_NE(second->currentLogPath(), firstPath);
    EXPECT_EQ(lines(firstPath), QStringList{"2024-05-01T12:34:56Z session.started"});
    EXPECT_EQ(lines(second->currentLogPath()).size(), 2);
}

TEST_F(DiagnosticLoggerFiles, eventsAreOnDiskWhenLogReturns) {
    auto logger = makeLogger();
    // Sixty-one seconds later the event is stamped 12:35:57, so the time is read for each event.
    // Reading while the logger is still alive checks that the line is on disk as soon as log()
    // returns.
    now = now.addSecs(61);
    logger->log(DiagnosticEvent::browserLoaded, {{"location", "photos"}, {"item_count", "3"}});
    EXPECT_EQ(lines(logger->currentLogPath()).last(),
              "2024-05-01T12:35:57Z browser.loaded item_count=3 location=photos");
}

struct RotationCase {
    const char* reason;
    qint64 sizeBeforeEvent;
    bool rotates;
};

class DiagnosticLoggerRotation : public DiagnosticLoggerFiles,
                                 public testing::WithParamInterface<RotationCase> {};

TEST_P(DiagnosticLoggerRotation, startsANewFileOnceTheLimitIsReached) {
    auto logger = makeLogger();
    const QString firstPath = logger->currentLogPath();
    // Grows the file outside the logger, so the rotation decision has to follow the size the file
    // has on disk when the event arrives.
    growTo(firstPath, GetParam().sizeBeforeEvent);

    logger->log(DiagnosticEvent::transferStarted, {{"direction", "upload"}});

    if (GetParam().rotates) {
        EXPECT_NE(logger->currentLogPath(), firstPath);
        // The old file keeps exactly its grown size: the event that caused rotation goes only to
        // the new file.
        EXPECT_EQ(QFileInfo(firstPath).size(), GetParam().sizeBeforeEvent);
        EXPECT_EQ(lines(logger->currentLogPath()),
                  QStringList{"2024-05-01T12:34:56Z transfer.started direction=upload"})
            << "a rotated file begins with the event itself, without session.started";
    } else {
        EXPECT_EQ(logger->currentLogPath(), firstPath);
        EXPECT_GT(QFileInfo(firstPath).size(), qint64(DiagnosticLogger::maximumFileSize))
            << "the size is tested before the line, so one line may cross the limit";
    }
}

// The sizes sit one byte below, exactly at and beyond 1'048'576 bytes. The lambda turns each
// `reason` into the test's name.
INSTANTIATE_TEST_SUITE_P(Sizes, DiagnosticLoggerRotation,
                         testing::Values(RotationCase{"one_byte_below_the_limit", 1'048'575, false},
                                         RotationCase{"exactly_at_the_limit", 1'048'576, true},
                                         RotationCase{"beyond_the_limit", 2'000'000, true}),
                         [](const testing::TestParamInfo<RotationCase>& info) {
                             return info.param.reason;
                         });

TEST_F(DiagnosticLoggerFiles, rotationKeepsFiveFilesAndTheCurrentOne) {
    // Pruning ranks files by creation date, so without birth times the surviving files cannot be
    // predicted.
    if (!QFileInfo(root.path()).birthTime().isValid()) {
        GTEST_SKIP() << "this file system keeps no creation dates";
    }
    auto logger = makeLogger();
    QStringList written{QFileInfo(logger->currentLogPath()).fileName()};
    // Seven files are written in all: the first session file plus one per rotation. Each rotation
    // is forced by filling the current file to the limit before logging.
    for (int rotation = 0; rotation < 6; ++rotation) {
        // Creation dates come from a coarse kernel clock; spacing keeps them distinct.
        QThread::msleep(15);
        growTo(logger->currentLogPath(), DiagnosticLogger::maximumFileSize);
        logger->log(DiagnosticEvent::applicationLaunched);
        written.append(QFileInfo(logger->currentLogPath()).fileName());
    }
    // Dropping the two oldest names leaves five, the current file among them. They are sorted to
    // match the name order of sessionFiles().
    QStringList newestFive = written.mid(2);
    newestFive.sort();
    EXPECT_EQ(sessionFiles(), newestFive);
}

TEST_F(DiagnosticLoggerFiles, unwritableDirectoryDropsLinesWithoutFailing) {
    // A regular file where the folder should be: creation fails even for root.
    QFile blocker(logDirectory());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    // Neither construction nor log() may fail even though the folder cannot be made.
    // currentLogPath() still names a path, but no file exists there.
    auto logger = makeLogger();
    logger->log(DiagnosticEvent::applicationLaunched, {{"a", "1"}});
    EXPECT_FALSE(QFileInfo::exists(logger->currentLogPath()));

    // Once the folder can be written, the next event gets through.
    ASSERT_TRUE(QFile::remove(logDirectory()));
    ASSERT_TRUE(QDir().mkpath(logDirectory()));
    logger->log(DiagnosticEvent::connectionWifiStarted);
    // Only the new event appears: neither the dropped application.launched line nor
    // session.started is written again once the folder works.
    EXPECT_EQ(lines(logger->currentLogPath()),
              QStringList{"2024-05-01T12:34:56Z connection.wifi_started"});
}

TEST(DiagnosticsDirectory, livesUnderApplicationSupportOfTheDataHome) {
    QTemporaryDir home;
    // Both the flag and the value are kept, so a variable that was unset is unset again rather
    // than left set to an empty string.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    // EXPECT_EQ does not return on failure, so the restore on the next line always runs.
    EXPECT_EQ(diagnosticsDirectory(), home.filePath("app.pavrel.Pavrel/Diagnostics"));
    wasSet ? qputenv("XDG_DATA_HOME", saved) : qunsetenv("XDG_DATA_HOME");
}

} // namespace
