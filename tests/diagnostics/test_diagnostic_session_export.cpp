// The export's save dialog over the shared log, driven the way a user would drive it.
#include "diagnostics/DiagnosticLogger.h"
#include "diagnostics/DiagnosticSessionExport.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

#include <gtest/gtest.h>

namespace {

QByteArray contentsOf(const QString& path) {
    QFile file(path);
    // An unreadable or missing file yields an empty array, so it compares equal to an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Waits for the modal save dialog, lets `answer` look at it and close it.
void whenDialogShows(std::function<void(QFileDialog&)> answer) {
    // Must be started before the blocking call that opens the dialog. Its 10 ms ticks then run
    // inside the dialog's modal event loop until a QFileDialog is the active modal widget.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            // The timer is stopped and queued for deletion before `answer` runs, so it answers
            // only one dialog.
            poll->stop();
            poll->deleteLater();
            answer(*dialog);
        }
    });
    poll->start(10);
}

TEST(SharedDiagnosticLogger, startsInTheDataHomeWithSessionStarted) {
    DiagnosticLogger& logger = DiagnosticLogger::shared();
    // This is the real generic data location, not a temporary folder, so the test reads the log
    // the shared logger actually writes.
    EXPECT_EQ(logger.directoryPath(),
              QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                  "/app.pavrel.Pavrel/Diagnostics");
    // Only the first line is checked, because other tests in this program append to the same
    // shared file.
    const QString firstLine =
        QString::fromUtf8(contentsOf(logger.currentLogPath())).section('\n', 0, 0);
    // This test program sits in no bundle, so the adb manifest is missing.
    EXPECT_TRUE(
        QRegularExpression("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ session.started "
                           "adb_revision=unknown adb_version=unknown app_version=\\S+ macos=.+$")
            .match(firstLine)
            .hasMatch())
        << firstLine.toStdString();
}

class SessionExportDialog : public testing::Test {
protected:
    QTemporaryDir destinationFolder;
};

TEST_F(SessionExportDialog, suggestsADatedNameAndSavesWhereTheUserChose) {
    // Non-ASCII letters, spaces and quotes in the name check that the chosen path reaches the copy
    // unaltered.
    const QString destination = destinationFolder.filePath("Отчёт 'за' май.log");
    QString suggested;
    // The lambda captures locals by reference. They outlive it because exportCurrentSession() does
    // not return until the dialog is closed.
    whenDialogShows([&](QFileDialog& dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
        EXPECT_FALSE(dialog.testOption(QFileDialog::ReadOnly)) << "new folders can be created";
        suggested = QFileInfo(dialog.selectedFiles().value(0)).fileName();
        dialog.selectFile(destination);
        static_cast<QDialog&>(dialog).accept(); // QFileDialog hides accept()
    });
    // The snapshot is taken before the export. The copy must equal it, so diagnostics.exported is
    // appended to the live log only after copying.
    const QByteArray session = contentsOf(DiagnosticLogger::shared().currentLogPath());

    EXPECT_EQ(exportCurrentSession(), DiagnosticExportOutcome::saved);

    EXPECT_TRUE(QRegularExpression("^Pavrel-Diagnostics-\\d{4}-\\d\\d-\\d\\d-\\d{6}\\.log$")
                    .match(suggested)
                    .hasMatch())
        << suggested.toStdString();
    EXPECT_EQ(contentsOf(destination), session);
    // The export itself is recorded as the last line of the live log.
    EXPECT_TRUE(contentsOf(DiagnosticLogger::shared().currentLogPath())
                    .endsWith(" diagnostics.exported\n"));
}

TEST_F(SessionExportDialog, cancellingTheDialogWritesNoEvent) {
    // Rejecting gives the cancelled outcome, and the byte-for-byte comparison below shows nothing
    // at all was appended.
    whenDialogShows([](QFileDialog& dialog) { dialog.reject(); });
    const QByteArray session = contentsOf(DiagnosticLogger::shared().currentLogPath());

    EXPECT_EQ(exportCurrentSession(), DiagnosticExportOutcome::cancelled);
    EXPECT_EQ(contentsOf(DiagnosticLogger::shared().currentLogPath()), session);
}

} // namespace
