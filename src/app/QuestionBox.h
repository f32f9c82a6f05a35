// A question with two answers as a modal message box over the window, awaited without a nested
// event loop. Its texts show as written: they may hold a path or adb's words.
#pragma once

#include "async/OneShotWaiters.h"
#include "async/Task.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWindow;

struct QuestionBoxTexts {
    QString text;
    QString informativeText;
    QString acceptButton;
    QString rejectButton;
};

class QuestionBox : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The window the box stands over; without one it stands alone.
    void setWindow(QWindow* window);

    // True for the accept button, the default one; false for the other one and Escape. A
    // cancelled question closes its box.
    Task<bool> ask(QuestionBoxTexts texts);

private:
    QPointer<QWindow> window_;
    OneShotWaiters<bool> answers_;
};
