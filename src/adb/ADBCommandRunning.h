// Running adb with an argument list; the device repository depends on this so that its tests
// can script the answers.
#pragma once

#include "adb/ADBCommandResult.h"
#include "async/Task.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// What one run may take. Past a limit adb is ended and the run fails with ADBRunLimitError.
struct ADBRunLimits {
    // A listing of 100,000 entries is about 15 MB; a phone that streams without end is cut.
    static constexpr qint64 defaultOutputBytes = 64 * 1024 * 1024;

    // Of each channel, the output file's included: a phone command's complaints (a `find` meeting
    // folders it may not read) come on standard error.
    qint64 outputBytes = defaultOutputBytes;
    // None for a run whose length grows with what it moves. adb waits for ever on a phone
    // that stopped answering, so a question the phone answers at once has one.
    std::optional<std::chrono::milliseconds> duration;
    // When set, standard output goes straight into this file (created or emptied) as adb
    // writes it, not into the result: a stream of many megabytes moves without passing through
    // the main thread. outputBytes bounds the file as it bounds standard error.
    QString outputFile = QString();
};

class ADBCommandRunning {
public:
    virtual ~ADBCommandRunning() = default;

    // Runs adb with `arguments` (no shell in between) and returns once it has ended; a non-zero
    // status is a result, not a failure. `onOutput` receives both channels as text while they
    // arrive, on the main thread, each in order and whole (bytes that are no UTF-8 as
    // U+FFFD). Cancelling the calling task ends the process.
    virtual Task<ADBCommandResult> run(QStringList arguments,
                                       std::function<void(const QString&)> onOutput = {},
                                       ADBRunLimits limits = {}) = 0;
};
