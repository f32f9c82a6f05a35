/*
 * Writes one session file per run under a Diagnostics folder, appending each event as a single
 * line through an unbuffered handle. The handle is opened lazily and dropped after a short write,
 * so the next event reopens it. Before each write the file's size is checked; past the limit a new
 * session file is started, and the folder is pruned to the maximum count while keeping the new
 * file. Export reads the current file, saves a copy through QSaveFile and logs the outcome into
 * the session itself.
 */
#include "diagnostics/DiagnosticLogger.h"

#include "diagnostics/DiagnosticErrorCategory.h"
#include "diagnostics/DiagnosticSessionFiles.h"
#include "diagnostics/DiagnosticSessionStart.h"
#include "platform/StandardDirectories.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUuid>

QString diagnosticsDirectory() {
    const bool hasApplicationSupport =
        !QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).isEmpty();
    // With no GenericDataLocation, the folder falls back to one named after the bundle identifier
    // in the temporary folder.
    const QString base =
        hasApplicationSupport
            ? applicationSupportDirectory()
            : QDir(QDir::tempPath()).filePath(QString::fromLatin1(bundleIdentifier));
    return QDir(base).filePath(QStringLiteral("Diagnostics"));
}

DiagnosticLogger& DiagnosticLogger::shared() {
    // The function-local static is built on the first call. Its constructor creates the folder and
    // the first file, and writes session.started.
    static DiagnosticLogger logger(diagnosticsDirectory(), sessionStartedFields());
    return logger;
}

DiagnosticLogger::DiagnosticLogger(const QString& directory, const DiagnosticFields& sessionFields,
                                   WallClock clock)
    : clock_(std::move(clock)), directoryPath_(directory) {
    // The mkpath result is not checked; if the folder cannot be made, openHandle fails and log()
    // drops each line.
    QDir().mkpath(directoryPath_);
    startSessionFile();
    log(DiagnosticEvent::sessionStarted, sessionFields);
}

DiagnosticLogger::~DiagnosticLogger() = default;

void DiagnosticLogger::startSessionFile() {
    // The name combines the clock's seconds with the first 8 UUID characters, so two sessions
    // started in the same second still get different files.
    const QString name = sessionFileName(clock_(), QUuid::createUuid());
    currentLogPath_ = QDir(directoryPath_).filePath(name);
    // The empty file is created now so that pruning finds it and counts it as one of the kept
    // entries.
    if (!QFileInfo::exists(currentLogPath_)) {
        QFile(currentLogPath_).open(QIODevice::WriteOnly);
    }
    // Pruning runs after creation, so with maximumFileCount 5 and five older sessions present, the
    // new file plus the four newest survive.
    pruneDiagnosticDirectory(directoryPath_, maximumFileCount, name);
}

void DiagnosticLogger::rotateIfNeeded() {
    // A size that cannot be read counts as 0: QFileInfo reports 0 for a missing file.
    const qint64 size = QFileInfo(currentLogPath_).size();
    // Rotation is checked before the write, so a file can pass 1,048,576 bytes by the last line
    // written into it.
    if (static_cast<quint64>(size) < maximumFileSize) {
        return;
    }
    // The handle must be dropped before the path changes, or openHandle would keep appending to
    // the old file.
    handle_.reset();
    startSessionFile();
}

bool DiagnosticLogger::openHandle() {
    if (handle_) {
        return true;
    }
    // Unbuffered append: each event reaches the file whole before log() returns.
    auto file = std::make_unique<QFile>(currentLogPath_);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
        return false;
    }
    handle_ = std::move(file);
    return true;
}

void DiagnosticLogger::log(DiagnosticEvent event, const DiagnosticFields& fields) {
    rotateIfNeeded();
    const QByteArray bytes =
        formatDiagnosticLine(clock_(), diagnosticEventName(event), fields).toUtf8();
    if (!openHandle()) {
        return;
    }
    // After a short write the handle is discarded, so the next log() reopens the path instead of
    // reusing a failed file.
    if (handle_->write(bytes) != bytes.size()) {
        handle_.reset();
    }
}

void DiagnosticLogger::logError(DiagnosticEvent event, const QString& operation,
                                const std::exception_ptr& error, const DiagnosticFields& fields) {
    DiagnosticFields written = fields;
    // Each insert overwrites a caller's field of the same name, and the error's own fields,
    // inserted last, override all of them.
    written.insert(QStringLiteral("operation"), operation);
    written.insert(QStringLiteral("error_code"), errorCategory(error));
    written.insert(QStringLiteral("error_type"), diagnosticErrorTypeName(error));
    written.insert(diagnosticErrorFields(error));
    log(event, written);
}

QString DiagnosticLogger::errorCategory(const std::exception_ptr& error) {
    return diagnosticErrorCategory(error);
}

DiagnosticExportOutcome
DiagnosticLogger::exportCurrentSession(const ExportDestinationChooser& chooseDestination) {
    // The session is read before the chooser runs, so no destination is asked for when there is
    // nothing to export.
    const std::optional<QByteArray> contents = readCurrentSession();
    if (!contents) {
        return DiagnosticExportOutcome::failed;
    }
    const QString destination = chooseDestination(suggestedExportFileName(clock_()));
    // An empty destination means the user cancelled; nothing is logged in that case.
    if (destination.isEmpty()) {
        return DiagnosticExportOutcome::cancelled;
    }
    return saveSessionCopy(*contents, destination);
}

std::optional<QByteArray> DiagnosticLogger::readCurrentSession() const {
    // The handle is unbuffered, so every event is already in the file.
    QFile session(currentLogPath_);
    if (!session.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray contents = session.readAll();
    // Checking the error after readAll tells a failed read apart from a session file that is
    // merely empty.
    if (session.error() != QFileDevice::NoError) {
        return std::nullopt;
    }
    return contents;
}

DiagnosticExportOutcome DiagnosticLogger::saveSessionCopy(const QByteArray& contents,
                                                          const QString& destination) {
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves any
    // existing destination file as it was.
    QSaveFile copy(destination);
    if (!copy.open(QIODevice::WriteOnly) || copy.write(contents) != contents.size() ||
        !copy.commit()) {
        log(DiagnosticEvent::diagnosticsExportFailed,
            {{QStringLiteral("error"), QStringLiteral("write_failed")}});
        return DiagnosticExportOutcome::failed;
    }
    // Saving over the session file itself replaces it; the open handle would keep writing
    // into the replaced copy and every later line would be lost.
    if (QFileInfo(destination) == QFileInfo(currentLogPath_)) {
        handle_.reset();
    }
    // This event is logged after the handle reset, so it opens a new handle on the replaced file
    // and lands in the saved session.
    log(DiagnosticEvent::diagnosticsExported);
    return DiagnosticExportOutcome::saved;
}
