// Exporting the current session: the copy, the events it writes and the messages it leaves.
#include "diagnostics/DiagnosticExport.h"
#include "diagnostics/DiagnosticLogger.h"
#include "interface/AppLanguageManager.h"
#include "platform/FreshPreferences.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Drives exportCurrentSession through a chooser that records its suggestion, then checks the
// copied file, the session log's new lines, the outcome and the localised messages. The fixture
// builds a logger on a temporary Diagnostics folder with a fixed local clock, so the suggested
// name and the export event's time are known in advance. The chooser answers with a given path,
// and an empty answer means cancel. contentsOf returns an empty array for a file it cannot open,
// so a missing file and an empty one compare alike.
QByteArray contentsOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DiagnosticExportRun : public testing::Test {
protected:
    // root is declared before logger, so the temporary folder exists when the logger is built on
    // it.
    DiagnosticExportRun()
        : logger(root.filePath("Diagnostics"), {{"app_version", "1.2"}},
                 [] { return QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56), Qt::LocalTime); }) {}

    // The chooser the export asks; records the suggestion and answers with `answer`.
    DiagnosticLogger::ExportDestinationChooser answering(const QString& answer) {
        // Captures this so each suggestion is appended to the fixture's list.
        return [this, answer](const QString& suggested) {
            suggestions.append(suggested);
            return answer;
        };
    }

    QTemporaryDir root;
    DiagnosticLogger logger;
    QStringList suggestions;
};

TEST_F(DiagnosticExportRun, savesTheSessionSoFarThenLogsTheExport) {
    logger.log(DiagnosticEvent::applicationLaunched);
    // A snapshot taken after the launch event and before the export.
    const QByteArray before = contentsOf(logger.currentLogPath());
    const QString destination = root.filePath("report.log");

    EXPECT_EQ(logger.exportCurrentSession(answering(destination)), DiagnosticExportOutcome::saved);

    // The suggestion comes from the fixed local clock reading of 12:34:56 on 1 May 2024.
    EXPECT_EQ(suggestions, QStringList{"Pavrel-Diagnostics-2024-05-01-123456.log"});
    // The copy holds the session exactly as it stood before the export, without the export's own
    // event.
    EXPECT_EQ(contentsOf(destination), before);
    // The export event is appended only after the copy is made. Its time is the local clock
    // reading converted to UTC, so the test holds in any time zone.
    EXPECT_EQ(
        contentsOf(logger.currentLogPath()),
        before + "2024-05-01T" +
            QDateTime(QDate(2024, 5, 1), QTime(12, 34, 56)).toUTC().toString("HH:mm:ss").toUtf8() +
            "Z diagnostics.exported\n");
}

TEST_F(DiagnosticExportRun, replacesAnExistingFileWhole) {
    const QString destination = root.filePath("report.log");
    QFile old(destination);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // At 100,000 bytes, the old file is long enough that any leftover tail would show if the
    // export only overwrote the start.
    old.write(QByteArray(100'000, 'o'));
    old.close();

    const QByteArray session = contentsOf(logger.currentLogPath());
    EXPECT_EQ(logger.exportCurrentSession(answering(destination)), DiagnosticExportOutcome::saved);
    EXPECT_EQ(contentsOf(destination), session);
}

TEST_F(DiagnosticExportRun, cancellingWritesNothing) {
    const QByteArray before = contentsOf(logger.currentLogPath());
    EXPECT_EQ(logger.exportCurrentSession(answering(QString())),
              DiagnosticExportOutcome::cancelled);
    EXPECT_EQ(contentsOf(logger.currentLogPath()), before);
    // No file appears in the root itself, since the session log lives under Diagnostics.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList());
}

TEST_F(DiagnosticExportRun, unwritableDestinationLogsTheFailure) {
    // The destination's folder does not exist, so writing fails and the failure is logged as
    // write_failed.
    EXPECT_EQ(logger.exportCurrentSession(answering(root.filePath("missing/report.log"))),
              DiagnosticExportOutcome::failed);
    EXPECT_TRUE(contentsOf(logger.currentLogPath())
                    .endsWith(" diagnostics.export_failed error=write_failed\n"));
}

TEST_F(DiagnosticExportRun, savingOverTheSessionFileKeepsLaterLines) {
    // Choosing the session file itself as the destination still reports saved, and logging carries
    // on afterwards.
    EXPECT_EQ(logger.exportCurrentSession(answering(logger.currentLogPath())),
              DiagnosticExportOutcome::saved);
    logger.log(DiagnosticEvent::applicationLaunched);
    const QString written = QString::fromUtf8(contentsOf(logger.currentLogPath()));
    EXPECT_TRUE(written.contains(" diagnostics.exported\n"));
    EXPECT_TRUE(written.endsWith(" application.launched\n"));
}

TEST(DiagnosticExportUnreadableSession, failsBeforeAskingAndLogsNothing) {
    QTemporaryDir root;
    // A plain file named Diagnostics occupies the logger's folder path, so the session cannot be
    // read.
    QFile blocker(root.filePath("Diagnostics"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DiagnosticLogger logger(root.filePath("Diagnostics"), {});

    bool asked = false;
    EXPECT_EQ(logger.exportCurrentSession([&](const QString&) {
        asked = true;
        return root.filePath("report.log");
    }),
              DiagnosticExportOutcome::failed);
    // The chooser is never asked when the session cannot be read.
    EXPECT_FALSE(asked);
    // The file is still empty, so the failure was not logged into it.
    EXPECT_EQ(contentsOf(root.filePath("Diagnostics")), QByteArray());
}

struct MessageCase {
    const char* reason;
    AppLanguage language;
    DiagnosticExportOutcome outcome;
    QString message;
};

class DiagnosticExportMessage : public testing::TestWithParam<MessageCase> {
protected:
    FreshPreferences preferences;
};

TEST_P(DiagnosticExportMessage, speaksTheInterfaceLanguage) {
    AppLanguageManager::shared().setCurrent(GetParam().language);
    EXPECT_EQ(diagnosticExportMessage(GetParam().outcome), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, DiagnosticExportMessage,
    testing::Values(MessageCase{"saved_english", AppLanguage::english,
                                DiagnosticExportOutcome::saved, "Diagnostic report saved."},
                    MessageCase{"saved_russian", AppLanguage::russian,
                                DiagnosticExportOutcome::saved, "Диагностический отчёт сохранён."},
                    MessageCase{"failed_english", AppLanguage::english,
                                DiagnosticExportOutcome::failed,
                                "Could not save the diagnostic report."},
                    MessageCase{"failed_russian", AppLanguage::russian,
                                DiagnosticExportOutcome::failed,
                                "Не удалось сохранить диагностический отчёт."},
                    MessageCase{"cancelled_shows_nothing", AppLanguage::english,
                                DiagnosticExportOutcome::cancelled, QString()}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.reason; });

TEST(SuggestedExportFileName, usesTheLocalDateAndTime) {
    const QDateTime local(QDate(2024, 12, 31), QTime(23, 5, 9), Qt::LocalTime);
    EXPECT_EQ(suggestedExportFileName(local), "Pavrel-Diagnostics-2024-12-31-230509.log");
    // The name always uses the local time of the moment, so the UTC copy of the same moment gives
    // the same name.
    EXPECT_EQ(suggestedExportFileName(local.toUTC()), "Pavrel-Diagnostics-2024-12-31-230509.log");
}

} // namespace
