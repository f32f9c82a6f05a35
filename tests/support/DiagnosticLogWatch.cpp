/*
 * Notes the size of the shared diagnostic log at construction and later reads only what was
 * appended after that offset. Each non-empty line becomes one event with the text up to its first
 * space removed. The prefix overload filters the unfiltered read.
 */
#include "DiagnosticLogWatch.h"

#include "diagnostics/DiagnosticLogger.h"

#include <QFile>

namespace {
QString currentLogPath() {
    return DiagnosticLogger::shared().currentLogPath();
}
} // namespace

// A log file that doesn't exist yet has size 0, so everything later written counts as new.
DiagnosticLogWatch::DiagnosticLogWatch() : start_(QFile(currentLogPath()).size()) {}

QStringList DiagnosticLogWatch::events() const {
    QFile file(currentLogPath());
    // An unreadable log or a failed seek gives an empty list.
    if (!file.open(QIODevice::ReadOnly) || !file.seek(start_)) {
        return {};
    }
    QStringList events;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.isEmpty()) {
            // indexOf returns -1 when there is no space, so mid(0) keeps the whole line.
            events.append(QString::fromUtf8(line.mid(line.indexOf(' ') + 1)));
        }
    }
    return events;
}

QStringList DiagnosticLogWatch::events(const QString& prefix) const {
    QStringList matching;
    for (const QString& event : events()) {
        if (event.startsWith(prefix)) {
            matching.append(event);
        }
    }
    return matching;
}

// Lets the header's template turn any error value into an exception_ptr and get the same category
// the log writes.
QString loggedErrorCategory(const std::exception_ptr& error) {
    return DiagnosticLogger::errorCategory(error);
}
