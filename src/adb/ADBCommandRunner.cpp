#include "adb/ADBCommandRunner.h"

#include "adb/ADBCommandClassification.h"
#include "adb/ADBLaunchError.h"
#include "adb/ADBRunLimitError.h"
#include "async/CancelledError.h"
#include "async/ProcessRun.h"
#include "async/Spawn.h"
#include "diagnostics/DiagnosticLogger.h"

#include <QFileInfo>
#include <QProcess>
#include <QStringDecoder>

#include <chrono>

namespace {

// Collects both channels as they arrive, so that a child writing a lot never waits on a full
// pipe, and passes each chunk to the output callback as text: complete characters only, bytes
// that are no UTF-8 as replacement characters, so that a reader of the stream misses nothing.
// A channel that goes past its limit ends the process; nothing more is kept.
class OutputCollector {
public:
    OutputCollector(QProcess& process, std::function<void(const QString&)> onOutput,
                    qint64 outputLimit)
        : process_(process), onOutput_(std::move(onOutput)), outputLimit_(outputLimit) {
        connections_[0] = QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] {
            take(process_.readAllStandardOutput(), outputData_, outputDecoder_);
        });
        connections_[1] = QObject::connect(&process_, &QProcess::readyReadStandardError, [this] {
            take(process_.readAllStandardError(), errorData_, errorDecoder_);
        });
    }

    // Takes what is left in both channels once the process has ended, output first.
    void drain() {
        for (const auto& connection : connections_) {
            QObject::disconnect(connection);
        }
        take(process_.readAllStandardOutput(), outputData_, outputDecoder_);
        take(process_.readAllStandardError(), errorData_, errorDecoder_);
    }

    const QByteArray& outputData() const { return outputData_; }
    const QByteArray& errorData() const { return errorData_; }
    bool overflowed() const { return overflowed_; }

private:
    void take(const QByteArray& chunk, QByteArray& storage, QStringDecoder& decoder) {
        if (chunk.isEmpty() || overflowed_) {
            return;
        }
        if (chunk.size() > outputLimit_ - storage.size()) {
            overflowed_ = true;
            process_.terminate();
            return;
        }
        storage.append(chunk);
        if (!onOutput_) {
            return;
        }
        if (const QString text = decoder.decode(chunk); !text.isEmpty()) {
            onOutput_(text);
        }
    }

    QProcess& process_;
    std::function<void(const QString&)> onOutput_;
    qint64 outputLimit_;
    QMetaObject::Connection connections_[2];
    QByteArray outputData_;
    QByteArray errorData_;
    // Each channel's own: a character split between two reads is held until it is whole.
    QStringDecoder outputDecoder_{QStringDecoder::Utf8};
    QStringDecoder errorDecoder_{QStringDecoder::Utf8};
    bool overflowed_ = false;
};

// Ends the process once its time has passed. Shared with the waiting task, which may still
// wake after the run has ended.
struct Deadline {
    QProcess* process = nullptr;
    bool passed = false;
    bool fileOverflowed = false;
};

Task<void> endAtDeadline(std::shared_ptr<Deadline> deadline, Clock& clock,
                         std::chrono::milliseconds duration) {
    co_await clock.sleep(duration);
    if (deadline->process) {
        deadline->passed = true;
        deadline->process->terminate();
    }
}

// Ends the process once the file its output goes to grows past the limit: nothing reads that
// channel, so its size is looked at a few times a second.
Task<void> endPastFileLimit(std::shared_ptr<Deadline> deadline, Clock& clock, QString file,
                            qint64 limit) {
    while (deadline->process) {
        co_await clock.sleep(std::chrono::milliseconds(100));
        if (deadline->process && QFileInfo(file).size() > limit) {
            deadline->fileOverflowed = true;
            deadline->process->terminate();
            co_return;
        }
    }
}

void logFailure(const QString& category, const QString& error, const QString& durationMs = {}) {
    DiagnosticFields fields{{QStringLiteral("category"), category},
                            {QStringLiteral("error"), error}};
    if (!durationMs.isNull()) {
        fields.insert(QStringLiteral("duration_ms"), durationMs);
    }
    DiagnosticLogger::shared().log(DiagnosticEvent::adbCommandFailed, fields);
}

QString failureCategory(const std::exception_ptr& failure) {
    if (isCancellation(failure)) {
        return QStringLiteral("cancelled");
    }
    try {
        std::rethrow_exception(failure);
    } catch (const ADBRunLimitError& error) {
        return error.diagnosticCategory();
    } catch (...) {
        return QStringLiteral("process_error");
    }
}

} // namespace

ADBCommandRunner::ADBCommandRunner(std::shared_ptr<const ADBExecutableResolving> executableResolver,
                                   Clock& clock)
    : executableResolver_(std::move(executableResolver)), clock_(clock) {}

Task<ADBCommandRunner::Result> ADBCommandRunner::run(QStringList arguments,
                                                     std::function<void(const QString&)> onOutput,
                                                     ADBRunLimits limits) {
    const QString category = adbCommandCategory(arguments);
    // The run may outlive this runner (a cancelled task ends its run later): after the first
    // suspension it touches no member.
    Clock& clock = clock_;
    const Clock::Instant start = clock.now();

    const std::optional<QString> executable = executableResolver_->resolveExecutable();
    if (!executable) {
        logFailure(category, QStringLiteral("adb_not_found"));
        throw ADBLaunchError::executableMissing();
    }
    checkCancelled();

    QProcess process;
    process.setProgram(*executable);
    process.setArguments(arguments);
    if (!limits.outputFile.isEmpty()) {
        process.setStandardOutputFile(limits.outputFile);
    }
    OutputCollector collector(process, std::move(onOutput), limits.outputBytes);
    const auto deadline = std::make_shared<Deadline>(Deadline{&process});
    std::optional<TaskHandle<void>> deadlineWait;
    if (limits.duration) {
        deadlineWait = spawn(endAtDeadline(deadline, clock, *limits.duration));
    }
    std::optional<TaskHandle<void>> fileWatch;
    if (!limits.outputFile.isEmpty()) {
        fileWatch = spawn(endPastFileLimit(deadline, clock, limits.outputFile, limits.outputBytes));
    }

    std::exception_ptr failure;
    try {
        co_await runProcess(process);
    } catch (const ProcessLaunchError& refusal) {
        failure = std::make_exception_ptr(ADBLaunchError::launchRefused(refusal));
    } catch (...) {
        failure = std::current_exception();
    }
    deadline->process = nullptr;
    if (deadlineWait) {
        deadlineWait->cancel();
    }
    if (fileWatch) {
        fileWatch->cancel();
    }
    // A terminated process still hands over what it wrote before it ended.
    collector.drain();
    const bool overflowed = collector.overflowed() || deadline->fileOverflowed;
    if (!failure && (overflowed || deadline->passed)) {
        failure = std::make_exception_ptr(
            ADBRunLimitError(overflowed ? ADBRunLimitError::Reason::outputTooLarge
                                        : ADBRunLimitError::Reason::timedOut));
    }

    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count();
    const QString durationMs = QString::number(elapsed);
    if (failure) {
        logFailure(category, failureCategory(failure), durationMs);
        std::rethrow_exception(failure);
    }

    Result result{collector.outputData(), collector.errorData(), qint32(process.exitCode()),
                  arguments};
    const QString error = adbErrorClassification(result.errorData, arguments);
    if (result.status != 0 || error != QLatin1String("none") || elapsed >= 1000) {
        DiagnosticLogger::shared().log(
            DiagnosticEvent::adbCommandIssue,
            {{QStringLiteral("category"), category},
             {QStringLiteral("duration_ms"), durationMs},
             {QStringLiteral("error"), error},
             {QStringLiteral("status"), QString::number(result.status)}});
    }
    co_return result;
}
