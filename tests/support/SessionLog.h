// A diagnostic session log read back as "event key=value …" lines without their times: a log
// of its own in a temporary folder for code that is handed a logger, or the shared log from
// the moment of creation on for code that reaches the shared one.
#pragma once

#include "diagnostics/DiagnosticLogger.h"

#include <QStringList>
#include <QTemporaryDir>

#include <exception>
#include <memory>

class SessionLog {
public:
    // A log of its own in a temporary folder.
    SessionLog();
    // The lines the shared log receives from now on.
    struct Shared {};
    explicit SessionLog(Shared);

    DiagnosticLogger* logger() { return logger_; }
    // Every event after the session's first line.
    QStringList events() const;
    // The events whose name starts with `prefix`.
    QStringList events(const QString& prefix) const;

private:
    std::unique_ptr<QTemporaryDir> directory_;
    std::unique_ptr<DiagnosticLogger> ownLogger_;
    DiagnosticLogger* logger_;
    qint64 start_ = 0;
};

// The category the log writes for `error`.
template <typename Error> QString errorCategory(const Error& error) {
    return DiagnosticLogger::errorCategory(std::make_exception_ptr(error));
}
