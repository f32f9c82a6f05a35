// Runs adb only against an adb server of the bundled adb's generation. adb 29 and 34 report
// the same server version, so a client silently uses an older server that another program
// started; that server knows no pairing ("unknown host service") and no compressed transfers.
// Before the first run the server's features are read; an older server is stopped, once the
// user agrees, so that the bundled adb starts its own.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "adb/OlderADBServerQuestion.h"
#include "async/OneShotWaiters.h"

class CurrentADBServerRunner : public ADBCommandRunning {
public:
    CurrentADBServerRunner(ADBCommandRunning& runner, OlderADBServerQuestion& question)
        : runner_(runner), question_(question) {}

    // Fails with ADBServerError when an older server is kept or keeps coming back, or the
    // port is held by another program; the check is made again on the next run. The user is
    // asked once a session: an older server found after that is reported, not stopped, so
    // that a program which restarts its server is not asked about over and over.
    Task<ADBCommandResult> run(QStringList arguments,
                               std::function<void(const QString&)> onOutput = {},
                               ADBRunLimits limits = {}) override;

private:
    enum class ServerState { current, outdated, portTaken, unknown };

    Task<void> ensureCurrentServer();
    Task<ServerState> serverState();

    ADBCommandRunning& runner_;
    OlderADBServerQuestion& question_;
    bool checked_ = false;
    bool askedAboutOlderServer_ = false;
    bool checking_ = false;
    OneShotWaiters<void> waitingForCheck_;
};
