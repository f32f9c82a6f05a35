// Awaiting real child processes: normal ends, refused starts, and cancellation that must
// leave no process behind whenever it arrives.
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "async/OneShotWaiters.h"
#include "async/ProcessLaunchError.h"
#include "async/ProcessRun.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

namespace {

// Signal 0 delivers nothing: kill returns 0 only while a process with that id exists and may be
// signalled, so a child that has been reaped reads as false.
bool processExists(qint64 pid) {
    return ::kill(pid_t(pid), 0) == 0;
}

// Running the script through /bin/sh -c lets the tests use $$ to print the shell's pid and exec to
// keep that pid for the command that follows.
void prepareShell(QProcess& process, const QString& script) {
    process.setProgram("/bin/sh");
    process.setArguments({"-c", script});
}

} // namespace

TEST(AsyncProcess, waitsForTheProcessToFinish) {
    QProcess process;
    // Exit code 3 and the printed text show that the await lasts until the process has ended and
    // that its output can still be read afterwards.
    prepareShell(process, "printf done; exit 3");
    blockingWait(runProcess(process));
    EXPECT_EQ(process.state(), QProcess::NotRunning);
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_EQ(process.readAllStandardOutput(), "done");
}

TEST(AsyncProcess, aRefusedStartIsALaunchError) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    // The script file is written but never made executable, so starting it is refused just as
    // starting the missing path is.
    const QString notExecutable = directory.filePath("adb");
    QFile file(notExecutable);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\nexit 0\n");
    file.close();
    for (const QString& program : {directory.filePath("missing"), notExecutable}) {
        SCOPED_TRACE(program.toStdString());
        QProcess process;
        process.setProgram(program);
        EXPECT_THROW(blockingWait(runProcess(process)), ProcessLaunchError);
    }
}

TEST(AsyncProcess, cancellingWhileRunningTerminatesTheProcess) {
    QProcess process;
    // echo $$ prints the shell's pid, and exec replaces the shell with sleep under that same pid,
    // so the pid read back is the very process that cancellation has to end.
    prepareShell(process, "echo $$; exec sleep 1000");
    auto task = spawn(runProcess(process));
    // Waiting also ends if the task finishes early, so the assertions below report what went wrong
    // instead of the wait timing out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.canReadLine() || task.isFinished(); }, 30000));
    const qint64 pid = process.readLine().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(processExists(pid));

    task.cancel();
    EXPECT_THROW(blockingWait(task), CancelledError);
    EXPECT_EQ(process.state(), QProcess::NotRunning);
    EXPECT_EQ(process.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(process.exitCode(), SIGTERM);
    EXPECT_FALSE(processExists(pid));
}

TEST(AsyncProcess, cancellingWhileTheProcessIsStartingTerminatesItOnceItRuns) {
    QTemporaryDir directory;
    ASSERT_TRUE(directory.isValid());
    const QString pidFile = directory.filePath("pid");
    QProcess process;
    prepareShell(process, QString("echo $$ > '%1'; exec sleep 1000").arg(pidFile));
    auto task = spawn(runProcess(process));
    // spawn runs runProcess up to its first suspension, which the assertion pins to the moment the
    // process is still Starting.
    ASSERT_EQ(process.state(), QProcess::Starting);

    task.cancel();
    EXPECT_THROW(blockingWait(task), CancelledError);
    EXPECT_EQ(process.state(), QProcess::NotRunning);
    QFile written(pidFile);
    // The shell may be ended before it writes the file; the pid is checked only when the file
    // exists.
    if (written.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(processExists(written.readAll().trimmed().toLongLong()));
    }
}

TEST(AsyncProcess, anAlreadyCancelledTaskStartsNoProcess) {
    OneShotWaiters<> gate;
    QProcess process;
    prepareShell(process, "exit 0");
    bool started = false;
    QObject::connect(&process, &QProcess::started, [&] { started = true; });
    auto task = spawn([&]() -> Task<void> {
        try {
            // The gate is never opened, so the task waits here until cancel() throws; swallowing
            // that error means runProcess is first reached by a task that is already cancelled.
            co_await gate.wait(QUuid::createUuid());
        } catch (const CancelledError&) {
        }
        co_await runProcess(process);
    });
    task.cancel();
    EXPECT_THROW(blockingWait(task), CancelledError);
    // Queued signals get a chance to arrive before the test checks that started was never emitted.
    QCoreApplication::processEvents();
    EXPECT_FALSE(started);
    EXPECT_EQ(process.processId(), 0);
}

TEST(AsyncProcess, cancellingAParentReachesTheProcessItAwaitsDeepDown) {
    QProcess process;
    prepareShell(process, "echo $$; exec sleep 1000");
    // Five nested awaits sit between the spawned task and runProcess, so cancel() must travel down
    // the whole chain to reach the process.
    std::function<Task<void>(int)> nested = [&](int depth) -> Task<void> {
        if (depth == 0) {
            co_await runProcess(process);
        } else {
            co_await nested(depth - 1);
        }
    };
    auto task = spawn(nested(5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.canReadLine() || task.isFinished(); }, 30000));
    const qint64 pid = process.readLine().trimmed().toLongLong();
    ASSERT_GT(pid, 0);
    task.cancel();
    EXPECT_THROW(blockingWait(task), CancelledError);
    EXPECT_FALSE(processExists(pid));
}
