// The events that the shared diagnostic log receives from the moment of creation on, for
// tests of code that logs.
#pragma once

#include <QStringList>

class DiagnosticLogWatch {
public:
    DiagnosticLogWatch();

    // Each new line without its time: "update.checked current=1.42 latest=1.43 newer=true".
    QStringList events() const;

private:
    qint64 start_;
};
