// A command runner whose answers a test writes: it records every argument list, and answers
// each run from a function of its arguments, optionally after awaiting a step of the test.
// Like the phone's shell, it prints the end marker after a command run with one when the
// command succeeded, unless the test cuts answers off; and it reports a phone that speaks the
// shell protocol unless told otherwise.
#pragma once

#include "adb/ADBCommandRunning.h"

#include <QList>
#include <QStringList>

#include <functional>

namespace scripted {

inline const QString markerPrefix = QStringLiteral("{ ");
inline const QString markerSuffix = QStringLiteral("; } && echo afm-end");
inline const QString execOutSuffix = QStringLiteral(" && echo afm-end");

// The command without the end marker's wrapper, and whether it had one.
inline std::pair<QString, bool> unwrapped(const QString& command) {
    if (command.startsWith(markerPrefix) && command.endsWith(markerSuffix)) {
        return {command.mid(markerPrefix.size(),
                            command.size() - markerPrefix.size() - markerSuffix.size()),
                true};
    }
    return {command, command.endsWith(execOutSuffix)};
}

} // namespace scripted

class ScriptedRunner : public ADBCommandRunning {
public:
    using Answer = std::function<ADBCommandResult(const QStringList& arguments)>;
    // Runs before the answer: lets a run take time, emit output, or do what adb would do to
    // local files.
    using During =
        std::function<Task<void>(QStringList arguments, std::function<void(const QString&)>)>;

    // Sees shell commands without the end marker's wrapper.
    Answer answer = [](const QStringList&) { return ADBCommandResult{}; };
    During during;
    // The arguments as run, wrappers included; `adb features` is answered apart.
    QList<QStringList> calls;
    QByteArray features = "shell_v2\ncmd\nstat_v2\n";
    // Answers end as if the connection dropped: no marker.
    bool cutAnswers = false;

    Task<ADBCommandResult> run(QStringList arguments,
                               std::function<void(const QString&)> onOutput = {},
                               ADBRunLimits = {}) override {
        // Like adb's runner: a task cancelled before the run starts no process.
        checkCancelled();
        if (arguments.size() == 3 && arguments.at(2) == QLatin1String("features")) {
            co_return ADBCommandResult{features, {}, 0, arguments};
        }
        calls.append(arguments);
        QStringList seen = arguments;
        bool marked = false;
        if (seen.size() == 4 &&
            (seen.at(2) == QLatin1String("shell") || seen.at(2) == QLatin1String("exec-out"))) {
            const auto [command, hasMarker] = scripted::unwrapped(seen.at(3));
            if (seen.at(2) == QLatin1String("shell")) {
                seen[3] = command;
            }
            marked = hasMarker;
        }
        if (during) {
            co_await during(seen, onOutput);
        }
        ADBCommandResult result = answer(seen);
        // Like adb's runner, the result names the run, so that names can be told from words.
        result.arguments = arguments;
        if (marked && result.status == 0 && !cutAnswers) {
            result.outputData += "afm-end\n";
        }
        co_return result;
    }

    // The shell command texts of the runs so far, in order, without the marker's wrapper.
    QStringList shellCommands() const {
        QStringList commands;
        for (const QStringList& call : calls) {
            if (call.size() == 4 && call.at(2) == QLatin1String("shell")) {
                commands.append(scripted::unwrapped(call.at(3)).first);
            }
        }
        return commands;
    }
};

inline ADBCommandResult succeeded(const QByteArray& output = {}) {
    return {output, {}, 0, {}};
}

inline ADBCommandResult failed(qint32 status, const QByteArray& error,
                               const QByteArray& output = {}) {
    return {output, error, status, {}};
}

// The shell command text of a run, or empty for other runs.
inline QString shellCommandOf(const QStringList& arguments) {
    return arguments.size() == 4 && arguments.at(2) == QLatin1String("shell") ? arguments.at(3)
                                                                              : QString();
}

// A shell command as run with the end marker.
inline QString withMarker(const QString& command) {
    return scripted::markerPrefix + command + scripted::markerSuffix;
}
