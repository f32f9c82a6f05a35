// A diagnostic session log in a temporary folder, read back as "event key=value …" lines
// without their times.
#pragma once

#include "diagnostics/DiagnosticLogger.h"

#include <exception>

#include <QTemporaryDir>

#include <memory>

class SessionLog {
public:
    SessionLog();

    DiagnosticLogger* logger() { return logger_.get(); }
    // Every event after the session's first line.
    QStringList events() const;
    // The events whose name starts with `prefix`.
    QStringList events(const QString& prefix) const;

private:
    QTemporaryDir directory_;
    std::unique_ptr<DiagnosticLogger> logger_;
};

// The category the log writes for `error`.
template <typename Error> QString errorCategory(const Error& error) {
    return DiagnosticLogger::errorCategory(std::make_exception_ptr(error));
}
