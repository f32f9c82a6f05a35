/*
 * Puts a server check in front of adb runs. Until a check finds a current server, each run first
 * reads the server's features, may ask the user to stop an older server, and fails with
 * ADBServerError when the server cannot be used. Runs that overlap share one check: the first one
 * performs it, and the others wait in waitingForCheck_ and then resume or fail with its outcome.
 */
#include "adb/CurrentADBServerRunner.h"

#include "adb/ADBServerError.h"

#include <QUuid>

namespace {

// Every adb server since pairing came (adb 30) has it; adb 29's has not.
const QByteArray currentServerFeature = QByteArrayLiteral("sendrecv_v2");
const QStringList hostFeatures{QStringLiteral("host-features")};
const QStringList killServer{QStringLiteral("kill-server")};

} // namespace

Task<ADBCommandResult> CurrentADBServerRunner::run(QStringList arguments,
                                                   std::function<void(const QString&)> onOutput,
                                                   ADBRunLimits limits) {
    // Once checked_ is set, runs go straight to the inner runner. An unknown state leaves it
    // unset, so the next run checks again.
    if (!checked_) {
        co_await ensureCurrentServer();
    }
    co_return co_await runner_.run(std::move(arguments), std::move(onOutput), limits);
}

Task<void> CurrentADBServerRunner::ensureCurrentServer() {
    // A run that arrives during a check waits under a fresh id instead of starting a second check,
    // so the question is never asked twice at once.
    if (checking_) {
        co_await waitingForCheck_.wait(QUuid::createUuid());
        co_return;
    }
    checking_ = true;
    std::exception_ptr failure;
    try {
        ServerState state = co_await serverState();
        // Only the first outdated server of a session brings up the question.
        // askedAboutOlderServer_ is set whatever the answer, so later outdated findings go
        // straight to the throw below.
        if (state == ServerState::outdated && !askedAboutOlderServer_) {
            const OlderADBServerChoice choice = co_await question_.askToStopOlderServer();
            askedAboutOlderServer_ = true;
            if (choice == OlderADBServerChoice::stop) {
                // The result of kill-server is ignored; the state read again decides. If another
                // program restarted its older server, the state is still outdated and the run
                // fails.
                co_await runner_.run(killServer);
                state = co_await serverState();
            }
        }
        switch (state) {
        case ServerState::current:
            checked_ = true;
            break;
        case ServerState::outdated:
            throw ADBServerError(ADBServerError::Reason::outdated);
        case ServerState::portTaken:
            throw ADBServerError(ADBServerError::Reason::portTaken);
        case ServerState::unknown:
            // The command itself will say what is wrong with adb; check again next time.
            break;
        }
    } catch (...) {
        // Any failure is caught here, whether from the question, the runner or a thrown
        // ADBServerError. It is handed to every waiter and also to this caller.
        failure = std::current_exception();
    }
    // checking_ is cleared before the waiters are woken, so a run that starts after this point
    // begins a fresh check.
    checking_ = false;
    for (const QUuid& id : waitingForCheck_.ids()) {
        if (failure) {
            waitingForCheck_.fail(id, failure);
        } else {
            waitingForCheck_.resume(id);
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// "shell_v2,cmd,stat_v2,…,sendrecv_v2,…" from the running server (adb starts one when none
// runs); "error: protocol fault (status 48 54 54 50?!)" when another program holds the port.
Task<CurrentADBServerRunner::ServerState> CurrentADBServerRunner::serverState() {
    const ADBCommandResult result = co_await runner_.run(hostFeatures);
    // On success the output is a comma-separated feature list. The server is current only if
    // sendrecv_v2 appears as a whole entry.
    if (result.status == 0) {
        co_return result.outputData.trimmed().split(',').contains(currentServerFeature)
            ? ServerState::current
            : ServerState::outdated;
    }
    // On failure, "protocol fault" on standard error means the port is held by something other
    // than adb; any other error leaves the state unknown.
    co_return result.errorData.contains("protocol fault") ? ServerState::portTaken
                                                          : ServerState::unknown;
}
