// The question about another program's older adb server as a modal message box over the
// window.
#pragma once

#include "adb/OlderADBServerQuestion.h"
#include "app/QuestionBox.h"

class QWindow;

class MessageBoxOlderADBServerQuestion : public OlderADBServerQuestion {
public:
    // The runner that asks exists before the window does.
    void setWindow(QWindow* window) { box_.setWindow(window); }

    Task<OlderADBServerChoice> askToStopOlderServer() override;

private:
    QuestionBox box_;
};
