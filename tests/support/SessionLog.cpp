/*
 * Reads back a diagnostic log as event lines, with the time and session-start lines dropped. The
 * default constructor gives it a logger of its own in a temporary folder. The Shared one reads the
 * shared logger from the file size it had at creation.
 */
#include "SessionLog.h"

#include <QFile>

SessionLog::SessionLog()
    : directory_(std::make_unique<QTemporaryDir>()),
      ownLogger_(std::make_unique<DiagnosticLogger>(directory_->path(), DiagnosticFields())),
      logger_(ownLogger_.get()) {}

SessionLog::SessionLog(Shared)
    : logger_(&DiagnosticLogger::shared()), start_(QFile(logger_->currentLogPath()).size()) {}

QStringList SessionLog::events() const {
    QFile file(logger_->currentLogPath());
    if (!file.open(QIODevice::ReadOnly) || !file.seek(start_)) {
        return {};
    }
    QStringList events;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // "2024-05-01T12:34:56Z browser.loaded item_count=3": the time is the first word.
        const QString event = line.section(QLatin1Char(' '), 1);
        // The empty string after the last newline, and any line without a space, give an empty
        // section and are skipped.
        if (!event.isEmpty() && !event.startsWith(QLatin1String("session.started"))) {
            events.append(event);
        }
    }
    return events;
}

QStringList SessionLog::events(const QString& prefix) const {
    QStringList matching;
    for (const QString& event : events()) {
        if (event.startsWith(prefix)) {
            matching.append(event);
        }
    }
    return matching;
}
