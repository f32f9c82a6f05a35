// Another program (an IDE, say) may run an older adb server on adb's port. Stopping it cuts
// that program's connections to its phones, its copies in progress among them, so the user
// is asked first; the views implement the question.
#pragma once

#include "async/Task.h"
#include "platform/BilingualText.h"

enum class OlderADBServerChoice { stop, keep };

class OlderADBServerQuestion {
public:
    virtual ~OlderADBServerQuestion() = default;

    // Asks whether to stop the older server. "Stop Server" is the first, default button;
    // "Keep Running" the second.
    virtual Task<OlderADBServerChoice> askToStopOlderServer() = 0;
};

// "Stop the older ADB server?"
BilingualText olderADBServerMessage();
// What stopping it does to the other program, and what keeping it means for Pavrel.
BilingualText olderADBServerInformativeText();
