// The question about another program's older adb server as a modal message box over the
// window, awaited without a nested event loop.
#pragma once

#include "adb/OlderADBServerQuestion.h"
#include "async/OneShotWaiters.h"

#include <QObject>
#include <QPointer>

class QWindow;

class MessageBoxOlderADBServerQuestion : public QObject, public OlderADBServerQuestion {
    Q_OBJECT

public:
    // The runner that asks exists before the window does.
    void setWindow(QWindow* window);

    Task<OlderADBServerChoice> askToStopOlderServer() override;

private:
    QPointer<QWindow> window_;
    OneShotWaiters<OlderADBServerChoice> answers_;
};
