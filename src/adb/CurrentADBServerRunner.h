// Runs adb only against an adb server of the bundled adb's generation. adb 29 and 34 report
// the same server version, so a client silently uses an older server that another program
// started; that server knows no pairing ("unknown host service") and no compressed transfers.
// Before the first run the server's features are read; an older server is stopped so that
// the bundled adb starts its own.
#pragma once

#include "adb/ADBCommandRunning.h"
#include "async/OneShotWaiters.h"

class CurrentADBServerRunner : public ADBCommandRunning {
public:
    explicit CurrentADBServerRunner(ADBCommandRunning& runner) : runner_(runner) {}

    // Fails with ADBServerError when an older server keeps coming back or the port is held
    // by another program; the check is made again on the next run.
    Task<ADBCommandResult> run(QStringList arguments,
                               std::function<void(const QString&)> onOutput = {}) override;

private:
    enum class ServerState { current, outdated, portTaken, unknown };

    Task<void> ensureCurrentServer();
    Task<ServerState> serverState();

    ADBCommandRunning& runner_;
    bool checked_ = false;
    bool checking_ = false;
    OneShotWaiters<void> waitingForCheck_;
};
