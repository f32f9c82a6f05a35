// The runner against real child processes: shell scripts standing in for adb inside a
// temporary bundle. Covers capture, large outputs, exit statuses, streaming, cancellation,
// a missing or broken executable, the input a child gets, the limits of a run's output and
// time, and the diagnostic events each run leaves.
#include "FakeBundle.h"
#include "adb/ADBCommandRunner.h"
#include "adb/ADBExecutableResolver.h"
#include "adb/ADBLaunchError.h"
#include "adb/ADBRunLimitError.h"
#include "async/BlockingWait.h"
#include "async/CancelledError.h"
#include "async/ManualClock.h"
#include "async/ProcessLaunchError.h"
#include "diagnostics/DiagnosticLogger.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

struct LoggedEvent {
    QString name;
    QMap<QString, QString> fields;
    QString line;
};

// The events written to the session log since this reader was made.
class NewEvents {
public:
    // The log's size at construction is the offset where reading starts, so each test makes its
    // reader just before the run it checks and sees only that run's events.
    NewEvents() : start_(readLog().size()) {}

    QList<LoggedEvent> read() const {
        QList<LoggedEvent> events;
        const QByteArray text = readLog().mid(start_);
        for (const QByteArray& line : text.split('\n')) {
            if (line.isEmpty()) {
                continue;
            }
            // The first word is skipped. A field value holding a space would be cut at that space,
            // so these tests only compare values without spaces.
            const QStringList parts = QString::fromUtf8(line).split(' ');
            LoggedEvent event{parts.value(1), {}, QString::fromUtf8(line)};
            for (const QString& field : parts.mid(2)) {
                // QMap keeps its keys sorted, so tests compare fields.keys() against
                // alphabetically ordered lists.
                event.fields.insert(field.section('=', 0, 0), field.section('=', 1));
            }
            events.append(event);
        }
        return events;
    }

private:
    static QByteArray readLog() {
        QFile file(DiagnosticLogger::shared().currentLogPath());
        // A log that cannot be opened reads as empty. The start offset is then 0, and read()
        // returns no events rather than failing.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    qsizetype start_;
};

// Signal 0 only checks that the pid can be signalled and sends nothing. Non-positive pids are
// refused because kill() treats 0 and negative values as process groups.
bool processExists(qint64 pid) {
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// A bundle whose Helpers/adb is the shell script `script`.
class FakeADB {
public:
    // The shebang line is prepended so that each script runs under /bin/sh. Passing executable =
    // false leaves the file without execute permission, for the launch-failure cases.
    explicit FakeADB(const QByteArray& script, bool executable = true) {
        bundle_.writeExecutable("#!/bin/sh\n" + script, executable);
    }

    // Each runner gets its own resolver over this bundle. Tests that drive time pass a
    // ManualClock; the others use steadyClock().
    ADBCommandRunner runner(Clock& clock = steadyClock()) const {
        return ADBCommandRunner(std::make_shared<ADBExecutableResolver>(bundle_.bundle()), clock);
    }

    const FakeBundle& bundle() const { return bundle_; }

private:
    FakeBundle bundle_;
};

// Blocks until the run finishes. Errors thrown by the run reach the caller, which the limit,
// cancellation and launch tests rely on.
ADBCommandResult runNow(ADBCommandRunner& runner, QStringList arguments,
                        std::function<void(const QString&)> onOutput = {}) {
    return blockingWait(runner.run(std::move(arguments), std::move(onOutput)));
}

// Produces the same bytes as `seq 1 count`; for example, 3 gives "1\n2\n3\n".
QByteArray numberedLines(int count) {
    QByteArray text;
    for (int line = 1; line <= count; ++line) {
        text += QByteArray::number(line);
        text += '\n';
    }
    return text;
}

} // namespace

// The arguments are ones a shell would split, quote, expand or glob. The script prints each one in
// brackets, so an exact match shows that every argument, the empty one included, reached adb as
// one unchanged argument.
TEST(ADBCommandRunner, passesArgumentsAsTheyAreAndCapturesBothChannels) {
    FakeADB adb("for argument in \"$@\"; do printf '[%s]\\n' \"$argument\"; done\n"
                "printf 'complaint' >&2\n");
    auto runner = adb.runner();
    const QStringList arguments = {"-s",
                                   "R58M 1",
                                   "shell",
                                   "ls '/sdcard/it'\\''s'",
                                   "a|b",
                                   "--leading-dash",
                                   "Фото отпуск.jpg",
                                   "",
                                   "$(echo x)",
                                   "*"};
    const ADBCommandResult result = runNow(runner, arguments);
    QByteArray expected;
    for (const QString& argument : arguments) {
        expected += "[" + argument.toUtf8() + "]\n";
    }
    EXPECT_EQ(result.outputData, expected);
    EXPECT_EQ(result.errorData, "complaint");
    EXPECT_EQ(result.status, 0);
}

// Every case logs exactly one issue event: any non-zero status, and also a status of 0 when
// standard error was not empty. A process killed by a signal reports the signal number as its
// status, so SIGKILL is the expected status.
TEST(ADBCommandRunner, reportsTheExitStatusAndLogsAnIssueForEveryRunThatComplained) {
    struct Case {
        const char* name;
        QByteArray script;
        qint32 status;
        QString error;
    };
    const Case cases[] = {
        {"non-zero exit", "exit 1\n", 1, "none"},
        {"highest exit code", "exit 255\n", 255, "none"},
        {"killed by a signal", "kill -KILL $$\n", SIGKILL, "none"},
        {"exit with an error text", "echo 'error: device UNAUTHORIZED' >&2; exit 1\n", 1,
         "unauthorized"},
        {"success with an error text", "echo 'error: closed' >&2\n", 0, "closed"},
        {"success with unknown error text", "echo 'warning: something' >&2\n", 0, "other"},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FakeADB adb(testCase.script);
        auto runner = adb.runner();
        NewEvents events;
        const ADBCommandResult result =
            runNow(runner, {"-s", "X", "shell", "mkdir -p '/sdcard/A'"});
        EXPECT_EQ(result.status, testCase.status);
        const auto logged = events.read();
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged[0].name, "adb.command.issue");
        // The sorted key list shows an issue event carries exactly these four fields and nothing
        // else.
        EXPECT_EQ(logged[0].fields.keys(),
                  (QStringList{"category", "duration_ms", "error", "status"}));
        EXPECT_EQ(logged[0].fields["category"], "shell.mkdir");
        EXPECT_EQ(logged[0].fields["error"], testCase.error);
        EXPECT_EQ(logged[0].fields["status"], QString::number(testCase.status));
        bool isNumber = false;
        EXPECT_GE(logged[0].fields["duration_ms"].toLongLong(&isNumber), 0);
        EXPECT_TRUE(isNumber);
    }
}

TEST(ADBCommandRunner, logsAQuietSuccessfulRunOnlyWhenItTookASecondOrMore) {
    struct Case {
        std::chrono::milliseconds duration;
        bool logged;
    };
    // 999 ms and 1000 ms are the two sides of the boundary. 61500 ms shows the duration is logged
    // in whole milliseconds, not rounded to seconds.
    for (const Case& testCase : {Case{0ms, false}, Case{300ms, false}, Case{999ms, false},
                                 Case{1000ms, true}, Case{61500ms, true}}) {
        SCOPED_TRACE(testCase.duration.count());
        FakeADB adb("printf listing\n");
        ManualClock clock;
        auto runner = adb.runner(clock);
        NewEvents events;
        // The run's own time passes while the process is running: at its first output.
        const ADBCommandResult result = runNow(
            runner, {"devices", "-l"}, [&](const QString&) { clock.advance(testCase.duration); });
        EXPECT_EQ(result.outputData, "listing");
        const auto logged = events.read();
        if (!testCase.logged) {
            EXPECT_TRUE(logged.isEmpty());
            continue;
        }
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged[0].name, "adb.command.issue");
        const QMap<QString, QString> expected{
            {"category", "devices"},
            {"duration_ms", QString::number(testCase.duration.count())},
            {"error", "none"},
            {"status", "0"}};
        EXPECT_EQ(logged[0].fields, expected);
    }
}

// 6,500,000 lines go to standard output while 300,000 lines go to standard error at the same
// moment. A reader that drained one channel at a time could stall the child on the other channel's
// full pipe, and the run would never end.
TEST(ADBCommandRunner, capturesFiftyMegabytesWhileTheOtherChannelIsWrittenToo) {
    const int lineCount = 6'500'000;
    FakeADB adb(QByteArray("seq 1 ") + QByteArray::number(lineCount) +
                " & seq 1 300000 >&2\nwait\n");
    auto runner = adb.runner();
    const ADBCommandResult result = runNow(runner, {"-s", "X", "exec-out", "cat '/sdcard/big'"});
    const QByteArray expected = numberedLines(lineCount);
    ASSERT_GT(expected.size(), 50 * 1000 * 1000);
    EXPECT_EQ(result.outputData.size(), expected.size());
    // Comparing with EXPECT_TRUE keeps gtest from printing 50 MB of bytes when the check fails.
    EXPECT_TRUE(result.outputData == expected) << "output lost or reordered";
    EXPECT_TRUE(result.errorData == numberedLines(300000));
    EXPECT_EQ(result.status, 0);
}

// 3,000,000 bytes stay under the 4,000,000-byte limit. With an output file set, standard output
// goes only to that file, outputData stays empty, and standard error is still captured in the
// result.
TEST(ADBCommandRunner, anOutputFileGetsStandardOutputAndTheResultOnlyErrors) {
    FakeADB adb("head -c 3000000 /dev/zero | tr '\\0' 'x'\nprintf 'complaint' >&2\n");
    auto runner = adb.runner();
    QTemporaryDir folder;
    const QString file = folder.filePath("stream");
    ADBRunLimits limits;
    limits.outputBytes = 4'000'000;
    limits.outputFile = file;
    const ADBCommandResult result =
        blockingWait(runner.run({"-s", "X", "exec-out", "tar -cf - ."}, {}, limits));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll() == QByteArray(3'000'000, 'x'));
    EXPECT_TRUE(result.outputData.isEmpty());
    EXPECT_EQ(result.errorData, "complaint");
}

// A phone that streams without end cannot fill the computer's disk either.
TEST(ADBCommandRunner, anOutputFilePastTheLimitEndsTheRun) {
    // Each loop writes another 1,000,000 bytes, so the file passes its 1,000,000-byte limit during
    // the second block and the run must end with outputTooLarge instead of writing on.
    FakeADB adb("while :; do head -c 1000000 /dev/zero; done\n");
    auto runner = adb.runner();
    QTemporaryDir folder;
    ADBRunLimits limits;
    limits.outputBytes = 1'000'000;
    limits.outputFile = folder.filePath("stream");
    try {
        blockingWait(runner.run({"-s", "X", "exec-out", "tar -cf - ."}, {}, limits));
        FAIL() << "an endless stream succeeded";
    } catch (const ADBRunLimitError& error) {
        EXPECT_EQ(error.reason(), ADBRunLimitError::Reason::outputTooLarge);
    }
}

// A character cut between two writes arrives whole; bytes that are no text stand as U+FFFD.
TEST(ADBCommandRunner, streamsTextOfBothChannelsOnTheMainThreadWithoutLosingAByte) {
    // The two bytes of "П" are written by two printf calls with a sleep between them, so the
    // decoder must carry the first byte over to the next read. The bytes \377 and \376 are not
    // UTF-8 and each becomes U+FFFD in the streamed text.
    FakeADB adb("printf 'Передача 10%%\\n\\320'\nsleep 0.3\n"
                "printf '\\237 \\377\\376 not text\\n'\nsleep 0.3\n"
                "printf 'error line\\n' >&2\nsleep 0.3\n"
                "printf 'done\\n'\n");
    auto runner = adb.runner();
    QStringList chunks;
    bool allOnMainThread = true;
    const ADBCommandResult result =
        runNow(runner, {"-s", "X", "pull", "/sdcard/a", "/tmp/a"}, [&](const QString& chunk) {
            // qApp->thread() is the thread that owns the application object. Every chunk must be
            // delivered there, so callbacks can touch UI objects.
            allOnMainThread = allOnMainThread && QThread::currentThread() == qApp->thread();
            chunks << chunk;
        });
    // Chunks from both channels arrive through the one callback, in the order they were written.
    EXPECT_EQ(chunks.join(""),
              QString("Передача 10%\nП \uFFFD\uFFFD not text\nerror line\ndone\n"));
    EXPECT_TRUE(allOnMainThread);
    // The result keeps the raw bytes, the non-UTF-8 ones included, and keeps standard error apart
    // from standard output.
    EXPECT_EQ(result.outputData, QByteArray("Передача 10%\nП \xff\xfe not text\ndone\n"));
    EXPECT_EQ(result.errorData, "error line\n");
}

namespace {

// Stands a pipe holding `typed` in for this process's standard input, as keys typed in the
// terminal Pavrel was started from.
class TypedInput {
public:
    // stdin is saved first so the destructor can put it back. Closing the write end after the text
    // gives a reader end-of-file once the text is consumed. The text is written before anything
    // reads it, so it must fit in the pipe's buffer.
    explicit TypedInput(const QByteArray& typed) : saved_(::dup(STDIN_FILENO)) {
        int ends[2];
        if (::pipe(ends) != 0) {
            ADD_FAILURE() << "no pipe";
            return;
        }
        EXPECT_EQ(::write(ends[1], typed.constData(), size_t(typed.size())), typed.size());
        ::close(ends[1]);
        ::dup2(ends[0], STDIN_FILENO);
        ::close(ends[0]);
    }
    // Restores the saved stdin, so later tests see the process's own standard input again.
    ~TypedInput() {
        ::dup2(saved_, STDIN_FILENO);
        ::close(saved_);
    }

private:
    int saved_;
};

} // namespace

// If the child inherited this process's stdin, `cat` would print the typed line. An output of only
// "end\n" shows the child's input holds no data and reaches its end, since otherwise `cat` would
// block and the run would not finish.
TEST(ADBCommandRunner, aCommandReadsNoTerminalInput) {
    TypedInput typed("rm -rf /sdcard/DCIM\n");
    FakeADB adb("cat\necho end\n");
    auto runner = adb.runner();
    const ADBCommandResult result = runNow(runner, {"-s", "X", "shell", "ls '/sdcard'"});
    EXPECT_EQ(result.outputData, "end\n");
}

// Each script records its pid first, so after every case the test can check that no child is left
// running, whether the run passed or failed. The limit counts bytes exactly: 10 bytes under a
// limit of 10 pass, while 11 bytes fail, even when split across writes or written to standard
// error.
TEST(ADBCommandRunner, outputPastItsLimitEndsTheRunAndFails) {
    QTemporaryDir scratch;
    const QString pidFile = scratch.filePath("pid");
    const QByteArray recordPid = QString("echo $$ > '%1'\n").arg(pidFile).toUtf8();
    struct Case {
        const char* name;
        QByteArray script;
        qint64 limit;
        std::optional<QByteArray> output;
    };
    // The endless cases use the default limit, so it is the default that stops them.
    const qint64 endless = ADBRunLimits::defaultOutputBytes;
    const Case cases[] = {
        {"exactly the limit", "printf 0123456789\n", 10, "0123456789"},
        {"one byte more", "printf 0123\nprintf 456789A\n", 10, std::nullopt},
        {"a stream without end", "exec yes\n", endless, std::nullopt},
        {"complaints without end", "exec yes >&2\n", endless, std::nullopt},
        {"complaints past the limit", "printf 0123456789A >&2\n", 10, std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Removing the pid file keeps a later case from reading a pid left by an earlier one.
        QFile::remove(pidFile);
        FakeADB adb(recordPid + testCase.script);
        auto runner = adb.runner();
        NewEvents events;
        ADBRunLimits limits;
        limits.outputBytes = testCase.limit;
        try {
            const ADBCommandResult result = blockingWait(
                runner.run({"-s", "X", "exec-out", "head -c 10 '/sdcard/a'"}, {}, limits));
            // testCase.output is a std::optional; a value means the case must succeed with exactly
            // these bytes.
            EXPECT_EQ(result.outputData, testCase.output);
        } catch (const ADBRunLimitError& error) {
            EXPECT_FALSE(testCase.output) << "failed within the limit";
            EXPECT_EQ(error.reason(), ADBRunLimitError::Reason::outputTooLarge);
            const auto logged = events.read();
            ASSERT_EQ(logged.size(), 1);
            EXPECT_EQ(logged[0].name, "adb.command.failed");
            EXPECT_EQ(logged[0].fields["error"], "output_too_large");
        }
        QFile written(pidFile);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // An empty or unreadable pid reads as 0, which processExists rejects.
        EXPECT_FALSE(processExists(written.readAll().trimmed().toLongLong()));
    }
}

// The script prints its pid, then `exec sleep` keeps that same pid, so the test can check the
// process is gone afterwards. The argument "quick" makes it exit at once.
TEST(ADBCommandRunner, aRunPastItsTimeIsEndedAndFailsWhileOneInTimeIsLeftAlone) {
    FakeADB adb("echo $$\n[ \"$1\" = quick ] && exit 0\nexec sleep 1000\n");
    ManualClock clock;
    auto runner = adb.runner(clock);
    ADBRunLimits limits;
    limits.duration = 30s;

    // A 30-second limit is in force here too, but the run finishes first, and advancing the clock
    // afterwards must not disturb anything.
    EXPECT_EQ(blockingWait(runner.run({"quick"}, {}, limits)).status, 0);
    // Its time passing afterwards ends nothing.
    clock.advance(1h);

    NewEvents events;
    QString output;
    auto task = spawn(runner.run(
        {"-s", "X", "shell", "getprop ro.product.model"},
        [&](const QString& chunk) { output += chunk; }, limits));
    // Waits up to 30 seconds of real time for the pid line. It also stops if the task finishes
    // early, so a broken run fails the assertion instead of hanging.
    ASSERT_TRUE(QTest::qWaitFor([&] { return output.contains('\n') || task.isFinished(); }, 30000));
    const qint64 pid = output.section('\n', 0, 0).toLongLong();
    ASSERT_TRUE(processExists(pid));
    // 29 s is still inside the 30 s limit. processEvents() gives any due timer the chance to fire,
    // and the task must still be running after it.
    clock.advance(29s);
    QCoreApplication::processEvents();
    EXPECT_FALSE(task.isFinished());
    // This second reaches exactly 30 s, so reaching the limit counts as past it.
    clock.advance(1s);
    try {
        blockingWait(task);
        ADD_FAILURE() << "the run ended in time";
    } catch (const ADBRunLimitError& error) {
        EXPECT_EQ(error.reason(), ADBRunLimitError::Reason::timedOut);
    }
    EXPECT_FALSE(processExists(pid));
    const auto logged = events.read();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].fields["category"], "shell.getprop");
    EXPECT_EQ(logged[0].fields["error"], "timeout");
}

// Cancellation must end the child and surface as CancelledError. The failure event has no status
// field, as the key list shows.
TEST(ADBCommandRunner, cancellingARunningCommandTerminatesItAndLogsTheCancellation) {
    FakeADB adb("echo $$\necho 'partial' >&2\nexec sleep 1000\n");
    auto runner = adb.runner();
    NewEvents events;
    QString output;
    auto task = spawn(runner.run({"-s", "X", "shell", "ls '/sdcard/Secret'"},
                                 [&](const QString& chunk) { output += chunk; }));
    // "partial" is written right after the pid line, so waiting for it gives the pid line time to
    // arrive before the pid is read.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return output.contains("partial") || task.isFinished(); }, 30000));
    const qint64 pid = output.section('\n', 0, 0).toLongLong();
    ASSERT_TRUE(processExists(pid));

    task.cancel();
    EXPECT_THROW(blockingWait(task), CancelledError);
    EXPECT_FALSE(processExists(pid));
    const auto logged = events.read();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].name, "adb.command.failed");
    EXPECT_EQ(logged[0].fields.keys(), (QStringList{"category", "duration_ms", "error"}));
    EXPECT_EQ(logged[0].fields["category"], "shell.ls");
    EXPECT_EQ(logged[0].fields["error"], "cancelled");
}

// The task is cancelled right after it is spawned, while the launch may still be under way.
TEST(ADBCommandRunner, aCancellationThatArrivesBeforeTheLaunchCompletesLeavesNoProcess) {
    QTemporaryDir scratch;
    const QString pidFile = scratch.filePath("pid");
    FakeADB adb(QString("echo $$ > '%1'\nexec sleep 1000\n").arg(pidFile).toUtf8());
    auto runner = adb.runner();
    NewEvents events;
    auto task = spawn(runner.run({"devices", "-l"}));
    task.cancel();
    EXPECT_THROW(blockingWait(task), CancelledError);
    QFile written(pidFile);
    // The child may never have started; then there is no pid file and nothing to check.
    if (written.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(processExists(written.readAll().trimmed().toLongLong()));
    }
    const auto logged = events.read();
    ASSERT_EQ(logged.size(), 1);
    EXPECT_EQ(logged[0].fields["error"], "cancelled");
}

// The coroutine swallows the CancelledError from its sleep and goes on to call run() on an already
// cancelled task. That call must throw again without starting the script, which the missing marker
// file shows, and without logging anything.
TEST(ADBCommandRunner, aTaskCancelledBeforeTheRunStartsNoProcessAndLogsNothing) {
    QTemporaryDir scratch;
    const QString marker = scratch.filePath("ran");
    FakeADB adb(QString("touch '%1'\n").arg(marker).toUtf8());
    auto runner = adb.runner();
    ManualClock clock;
    NewEvents events;
    // The ManualClock is never advanced, so only the cancellation ends the sleep.
    auto task = spawn([&]() -> Task<ADBCommandResult> {
        try {
            co_await clock.sleep(1h);
        } catch (const CancelledError&) {
        }
        // Named: g++ 12 cannot keep a braced list alive across a co_await.
        const QStringList arguments{"devices", "-l"};
        co_return co_await runner.run(arguments);
    });
    task.cancel();
    EXPECT_THROW(blockingWait(task), CancelledError);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(events.read().isEmpty());
}

// Both a missing file and one without execute permission count as executableMissing. The event
// carries exactly category and error, with no duration_ms, as the full map comparison shows.
TEST(ADBCommandRunner, aMissingOrNonExecutableADBFailsEveryRunWithoutAProcess) {
    QTemporaryDir scratch;
    const QString marker = scratch.filePath("ran");
    const QByteArray script = QString("touch '%1'\n").arg(marker).toUtf8();
    struct Case {
        const char* name;
        std::function<void(const FakeBundle&)> prepare;
    };
    const Case cases[] = {
        {"missing", [](const FakeBundle&) {}},
        {"not executable", [&](const FakeBundle& b) { b.writeExecutable(script, false); }},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FakeBundle bundle;
        testCase.prepare(bundle);
        ADBCommandRunner runner(std::make_shared<ADBExecutableResolver>(bundle.bundle()));
        const std::pair<QStringList, QString> runs[] = {
            {{"devices", "-l"}, "devices"},
            {{"-s", "X", "shell", "df -k '/sdcard'"}, "shell.df"},
        };
        for (const auto& [arguments, category] : runs) {
            NewEvents events;
            try {
                runNow(runner, arguments);
                ADD_FAILURE() << "the run succeeded";
            } catch (const ADBLaunchError& error) {
                EXPECT_EQ(error.reason(), ADBLaunchError::Reason::executableMissing);
            }
            const auto logged = events.read();
            ASSERT_EQ(logged.size(), 1);
            EXPECT_EQ(logged[0].name, "adb.command.failed");
            const QMap<QString, QString> expected{{"category", category},
                                                  {"error", "adb_not_found"}};
            EXPECT_EQ(logged[0].fields, expected);
        }
        // The marker would exist if the non-executable script had run in any form.
        EXPECT_FALSE(QFile::exists(marker));
    }
}

// Here the file exists and is executable, but the system will not run it. This surfaces as
// ProcessLaunchError, not as ADBLaunchError, and the event does carry a duration.
TEST(ADBCommandRunner, aLaunchTheSystemRefusesIsAProcessError) {
    struct Case {
        const char* name;
        QByteArray content;
    };
    // The literal is split after "\x7f" because 'E' is a hex digit and would otherwise become part
    // of that escape.
    const Case cases[] = {
        {"interpreter missing", "#!/nonexistent/interpreter\n"},
        {"not a program", QByteArray("\x7f"
                                     "ELF\x02\x01\x01 truncated",
                                     16)},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        FakeBundle bundle;
        bundle.writeExecutable(testCase.content);
        ADBCommandRunner runner(std::make_shared<ADBExecutableResolver>(bundle.bundle()));
        NewEvents events;
        EXPECT_THROW(runNow(runner, {"connect", "192.168.1.5:5555"}), ProcessLaunchError);
        const auto logged = events.read();
        ASSERT_EQ(logged.size(), 1);
        EXPECT_EQ(logged[0].name, "adb.command.failed");
        EXPECT_EQ(logged[0].fields["category"], "connect");
        EXPECT_EQ(logged[0].fields["error"], "process_error");
        EXPECT_TRUE(logged[0].fields.contains("duration_ms"));
    }
}

// The serial also reaches standard error through $2, so the event must not copy error text. Only
// its classification may appear. The whole event line is searched for every secret.
TEST(ADBCommandRunner, eventsNeverCarryArgumentsPathsOrOutput) {
    FakeADB adb(
        "echo 'secret-output /sdcard/Личное' ; echo \"error: closed $2 /sdcard/Личное\" >&2; "
        "exit 1\n");
    auto runner = adb.runner();
    NewEvents events;
    runNow(runner, {"-s", "SERIAL-9F1C", "shell", "stat -c '%s' '/sdcard/Личное/фото.jpg'"});
    const auto logged = events.read();
    ASSERT_EQ(logged.size(), 1);
    // The bundle path is included because an event could otherwise name the adb executable's
    // location.
    for (const QString& secret : {QString("SERIAL-9F1C"), QString("/sdcard"), QString("Личное"),
                                  QString("secret-output"), adb.bundle().path()}) {
        EXPECT_FALSE(logged[0].line.contains(secret)) << logged[0].line.toStdString();
    }
}

// Both scripts sleep 0.2 s, so the runs overlap. The exit status is the argument's length: 5 for
// "first", 10 for "second-run". Waiting for the second run first shows results do not depend on
// finishing order.
TEST(ADBCommandRunner, runsInFlightAtTheSameTimeKeepTheirOwnOutput) {
    FakeADB adb("sleep 0.2\nprintf '%s' \"$1\"\nprintf '%s' \"$1\" >&2\nexit ${#1}\n");
    auto runner = adb.runner();
    auto first = spawn(runner.run({"first"}));
    auto second = spawn(runner.run({"second-run"}));
    const ADBCommandResult secondResult = blockingWait(second);
    const ADBCommandResult firstResult = blockingWait(first);
    EXPECT_EQ(firstResult.outputData, "first");
    EXPECT_EQ(firstResult.errorData, "first");
    EXPECT_EQ(firstResult.status, 5);
    EXPECT_EQ(secondResult.outputData, "second-run");
    EXPECT_EQ(secondResult.errorData, "second-run");
    EXPECT_EQ(secondResult.status, 10);
}
