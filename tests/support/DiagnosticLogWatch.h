// The events that the shared diagnostic log receives from the moment of creation on, for
// tests of code that logs.
#pragma once

#include <QString>
#include <QStringList>

#include <exception>

class DiagnosticLogWatch {
public:
    DiagnosticLogWatch();

    // Each new line without its time: "update.checked current=1.42 latest=1.43 newer=true".
    QStringList events() const;
    // The events whose name starts with `prefix`.
    QStringList events(const QString& prefix) const;

private:
    qint64 start_;
};

// The category the log writes for `error`.
QString loggedErrorCategory(const std::exception_ptr& error);
template <typename Error> QString errorCategory(const Error& error) {
    return loggedErrorCategory(std::make_exception_ptr(error));
}
