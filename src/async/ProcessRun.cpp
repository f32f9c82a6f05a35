#include "async/ProcessRun.h"

#include "async/LeafWait.h"
#include "async/ProcessLaunchError.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// QProcess names no system error code for a refused start; the program file tells the usual
// ones apart.
std::error_code launchFailureCode(const QString& program) {
    // A bare name is looked up on PATH, as QProcess does.
    const QFileInfo file(
        program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program));
    if (!file.exists()) {
        return std::make_error_code(std::errc::no_such_file_or_directory);
    }
    if (!file.isExecutable()) {
        return std::make_error_code(std::errc::permission_denied);
    }
    return std::make_error_code(std::errc::executable_format_error);
}

class ProcessAwaiter : public LeafWait {
public:
    explicit ProcessAwaiter(QProcess& process) : process_(process) {}

    bool await_ready() { return cancelledBeforeStart(); }

    void await_suspend(std::coroutine_handle<> handle) {
        connections_[0] = QObject::connect(&process_, &QProcess::started, [this] {
            // A cancellation that came while the process was starting finds it not yet
            // running; it is stopped here, as soon as it runs.
            if (cancelled()) {
                process_.terminate();
            }
        });
        connections_[1] = QObject::connect(&process_, &QProcess::finished, [this] { finish(); });
        connections_[2] =
            QObject::connect(&process_, &QProcess::errorOccurred, [this](QProcess::ProcessError e) {
                if (e == QProcess::FailedToStart) {
                    launchFailure_ = process_.errorString();
                    finish();
                }
            });
        // The wait lasts until the process is gone, also after a cancellation.
        suspend(handle, [this] {
            if (process_.state() == QProcess::Running) {
                process_.terminate();
            }
        });
        process_.setStandardInputFile(QProcess::nullDevice());
        process_.start();
    }

    void await_resume() const {
        LeafWait::await_resume();
        if (!launchFailure_.isNull()) {
            throw ProcessLaunchError(launchFailureCode(process_.program()),
                                     launchFailure_.toStdString());
        }
    }

private:
    void finish() {
        if (end()) {
            for (const auto& connection : connections_) {
                QObject::disconnect(connection);
            }
        }
    }

    QProcess& process_;
    QMetaObject::Connection connections_[3];
    QString launchFailure_;
};

} // namespace

Task<void> runProcess(QProcess& process) {
    co_await ProcessAwaiter(process);
}
