// The save dialog of the diagnostic export, awaited without a nested event loop.
#pragma once

#include "async/OneShotWaiters.h"
#include "async/Task.h"

#include <QObject>

class DiagnosticExportPanel : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The path the user picks in a save dialog over the focused window that suggests
    // `suggestedFileName` in the documents folder; empty when the dialog is cancelled.
    Task<QString> chooseDestination(QString suggestedFileName);

private:
    OneShotWaiters<QString> answers_;
};
