// The adb server check before the first run: an older server is stopped, once the user
// agrees, so that the bundled adb starts its own, and a port held by another program is
// reported instead of letting adb fail later with an obscure "unknown host service".
#include "adb/ADBCommandRunner.h"
#include "adb/ADBServerError.h"
#include "adb/CurrentADBServerRunner.h"
#include "async/BlockingWait.h"

#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <deque>

namespace {

// The current list holds feature names the older list lacks, such as the sendrecv_v2 family.
const QByteArray currentFeatures =
    "shell_v2,cmd,stat_v2,ls_v2,fixed_push_mkdir,apex,abb,fixed_push_symlink_timestamp,"
    "abb_exec,remount_shell,track_app,sendrecv_v2,sendrecv_v2_brotli,sendrecv_v2_lz4,"
    "sendrecv_v2_zstd,sendrecv_v2_dry_run_send,openscreen_mdns,push_sync\n";
// What Debian 12's adb 29.0.6 server answers.
const QByteArray olderFeatures = "push_sync,remount_shell,abb_exec,abb,apex,fixed_push_mkdir,"
                                 "ls_v2,stat_v2,fixed_push_symlink_timestamp,cmd,shell_v2\n";
// Standard error of a failed host-features run, with status 1, that the check must report as
// portTaken.
const ADBCommandResult portTakenAnswer{{}, "error: protocol fault (status 48 54 54 50?!)\n", 1, {}};

// Answers host-features from a queue of answers and everything else with success.
class ServerAnswers : public ADBCommandRunning {
public:
    // Each host-features call takes the next answer from the front. Tests queue exactly as many
    // answers as they expect checks.
    std::deque<ADBCommandResult> featureAnswers;
    // Every call's argument list in order, so tests can compare the whole sequence of adb
    // commands.
    QList<QStringList> calls;

    Task<ADBCommandResult> run(QStringList arguments, std::function<void(const QString&)>,
                               ADBRunLimits) override {
        calls.append(arguments);
        if (arguments == QStringList{QStringLiteral("host-features")}) {
            ADBCommandResult answer = featureAnswers.front();
            featureAnswers.pop_front();
            co_return answer;
        }
        // Any other command, kill-server included, succeeds with "ok".
        co_return ADBCommandResult{"ok", {}, 0, {}};
    }
};

// Answers the question about an older server as told, and counts how often it was asked.
class ScriptedQuestion : public OlderADBServerQuestion {
public:
    explicit ScriptedQuestion(OlderADBServerChoice choice) : choice_(choice) {}

    Task<OlderADBServerChoice> askToStopOlderServer() override {
        ++asked;
        co_return choice_;
    }

    // Counts the questions, to show a choice is asked once and not again.
    int asked = 0;

private:
    OlderADBServerChoice choice_;
};

const QStringList devices{QStringLiteral("devices"), QStringLiteral("-l")};
const QStringList features{QStringLiteral("host-features")};
const QStringList killServer{QStringLiteral("kill-server")};

// Runs "devices -l" through the checking runner. It returns the server error's reason, or nullopt
// when the run succeeded.
std::optional<ADBServerError::Reason> failureOf(CurrentADBServerRunner& runner) {
    try {
        blockingWait(runner.run(devices));
        return std::nullopt;
    } catch (const ADBServerError& error) {
        return error.reason();
    }
}

TEST(CurrentADBServer, aCurrentServerIsCheckedOnceAndLeftRunningWithoutAQuestion) {
    ServerAnswers answers;
    answers.featureAnswers = {{currentFeatures, {}, 0, {}}};
    ScriptedQuestion question(OlderADBServerChoice::stop);
    CurrentADBServerRunner runner(answers, question);
    EXPECT_EQ(failureOf(runner), std::nullopt);
    EXPECT_EQ(failureOf(runner), std::nullopt);
    // A single host-features call for two runs shows that a successful check is remembered.
    EXPECT_EQ(answers.calls, (QList<QStringList>{features, devices, devices}));
    EXPECT_EQ(question.asked, 0);
}

TEST(CurrentADBServer, anOlderServerIsStoppedOnlyWhenTheUserAgrees) {
    ServerAnswers answers;
    answers.featureAnswers = {{olderFeatures, {}, 0, {}}, {currentFeatures, {}, 0, {}}};
    ScriptedQuestion question(OlderADBServerChoice::stop);
    CurrentADBServerRunner runner(answers, question);
    EXPECT_EQ(failureOf(runner), std::nullopt);
    // After kill-server the server is checked again before "devices" runs, so the command only
    // runs once a current server answers.
    EXPECT_EQ(answers.calls, (QList<QStringList>{features, killServer, features, devices}));
    EXPECT_EQ(question.asked, 1);
}

// With "keep", each run checks again and reports outdated, but the question is not repeated.
// Because the check still runs, a later current answer lets the command through.
TEST(CurrentADBServer, anOlderServerTheUserKeepsIsReportedAndNotAskedAboutAgain) {
    ServerAnswers answers;
    answers.featureAnswers = {{olderFeatures, {}, 0, {}}, {olderFeatures, {}, 0, {}}};
    ScriptedQuestion question(OlderADBServerChoice::keep);
    CurrentADBServerRunner runner(answers, question);
    EXPECT_EQ(failureOf(runner), ADBServerError::Reason::outdated);
    EXPECT_EQ(failureOf(runner), ADBServerError::Reason::outdated);
    EXPECT_EQ(question.asked, 1);
    EXPECT_FALSE(answers.calls.contains(killServer));
    EXPECT_FALSE(answers.calls.contains(devices)) << "nothing ran against the older server";

    // The other program quit and took its server along: the bundled adb starts its own.
    answers.featureAnswers = {{currentFeatures, {}, 0, {}}};
    EXPECT_EQ(failureOf(runner), std::nullopt);
    EXPECT_EQ(answers.calls.last(), devices);
}

TEST(CurrentADBServer, aServerThatComesBackOldOrAPortHeldByAnotherProgramIsReported) {
    struct Case {
        const char* name;
        std::deque<ADBCommandResult> featureAnswers;
        ADBServerError::Reason reason;
    };
    // Each case appends a current answer after its own, so the second run's fresh check succeeds.
    // That shows a failure is not remembered.
    const Case cases[] = {
        {"restartedByAnotherProgram",
         {{olderFeatures, {}, 0, {}}, {olderFeatures, {}, 0, {}}},
         ADBServerError::Reason::outdated},
        {"portHeldByAnotherProgram", {portTakenAnswer}, ADBServerError::Reason::portTaken},
        {"portTakenOnceTheOldServerStopped",
         {{olderFeatures, {}, 0, {}}, portTakenAnswer},
         ADBServerError::Reason::portTaken},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ServerAnswers answers;
        answers.featureAnswers = c.featureAnswers;
        answers.featureAnswers.push_back({currentFeatures, {}, 0, {}});
        ScriptedQuestion question(OlderADBServerChoice::stop);
        CurrentADBServerRunner runner(answers, question);
        EXPECT_EQ(failureOf(runner), c.reason);
        // Nothing ran against the wrong server, and the next run checks again.
        EXPECT_FALSE(answers.calls.contains(devices));
        EXPECT_EQ(failureOf(runner), std::nullopt);
        EXPECT_EQ(answers.calls.last(), devices);
    }
}

// When host-features itself fails, the check neither stops nor reports; the command runs and meets
// the error. Nothing is remembered either, so the next run checks again.
TEST(CurrentADBServer, aServerThatCannotBeAskedLeavesTheErrorToTheCommandAndIsAskedAgain) {
    ServerAnswers answers;
    answers.featureAnswers = {{{}, "* failed to start daemon\n", 1, {}},
                              {currentFeatures, {}, 0, {}}};
    ScriptedQuestion question(OlderADBServerChoice::stop);
    CurrentADBServerRunner runner(answers, question);
    EXPECT_EQ(failureOf(runner), std::nullopt);
    EXPECT_EQ(failureOf(runner), std::nullopt);
    EXPECT_EQ(answers.calls, (QList<QStringList>{features, devices, features, devices}));
}

// The two runs start before either check is done. They share one check, one question and one
// kill-server, then each runs its own command.
TEST(CurrentADBServer, runsThatStartTogetherShareOneCheck) {
    ServerAnswers answers;
    answers.featureAnswers = {{olderFeatures, {}, 0, {}}, {currentFeatures, {}, 0, {}}};
    ScriptedQuestion question(OlderADBServerChoice::stop);
    CurrentADBServerRunner runner(answers, question);
    auto first = spawn(runner.run(devices));
    auto second = spawn(runner.run(devices));
    blockingWait(first);
    blockingWait(second);
    EXPECT_EQ(answers.calls,
              (QList<QStringList>{features, killServer, features, devices, devices}));
    EXPECT_EQ(question.asked, 1);
}

// The real adb against programs that hold its port.

class SystemADB : public ADBExecutableResolving {
public:
    // Finds an adb on PATH, so these tests need one installed.
    std::optional<QString> resolveExecutable() const override {
        return QStandardPaths::findExecutable(QStringLiteral("adb"));
    }
};

// Speaks adb's host protocol as an older adb server does: "host:version" → 41,
// "host:host-features" → adb 29's list, "host:kill" → gone.
class OlderADBServer {
public:
    // Each connection is answered on every readyRead. The request is assumed to arrive in one
    // read.
    explicit OlderADBServer(quint16 port) {
        server_.listen(QHostAddress::LocalHost, port);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(*socket); });
            }
        });
    }
    bool isListening() const { return server_.isListening(); }

private:
    void answer(QTcpSocket& socket) {
        // mid(4) drops the request's four hex-digit length prefix.
        const QByteArray request = socket.readAll().mid(4);
        // A reply is OKAY, then the payload length as four hex digits, then the payload. For the
        // version, 41 is "29" in hex and is padded to "0029", giving "OKAY00040029".
        const auto okay = [&socket](const QByteArray& payload) {
            socket.write("OKAY" + QByteArray::number(payload.size(), 16).rightJustified(4, '0') +
                         payload);
            socket.flush();
        };
        if (request == "host:version") {
            okay(QByteArray::number(41, 16).rightJustified(4, '0'));
        } else if (request == "host:host-features") {
            okay(olderFeatures.trimmed());
        } else if (request == "host:kill") {
            socket.write("OKAY");
            socket.flush();
            // Closing the server makes isListening() false, which shows the kill reached this
            // server.
            server_.close();
        } else {
            // "0014" is the hex length 20 of "unknown host service".
            socket.write("FAIL0014unknown host service");
            socket.flush();
        }
        socket.disconnectFromHost();
    }

    QTcpServer server_;
};

// Port 0 lets the system choose a free port. The probe closes when it goes out of scope, so the
// port is free again for the test to use.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

class RealADBServerCheck : public testing::Test {
protected:
    void SetUp() override {
        port_ = freePort();
        // adb reads this variable for its server port, so these tests use their own port and do
        // not touch a server on the usual one.
        qputenv("ANDROID_ADB_SERVER_PORT", QByteArray::number(port_));
    }
    void TearDown() override {
        // Stops the server the real adb started on this port, so none outlives the test.
        blockingWait(runner_.run({QStringLiteral("kill-server")}));
        qunsetenv("ANDROID_ADB_SERVER_PORT");
    }

    quint16 port_ = 0;
    ADBCommandRunner runner_{std::make_shared<SystemADB>()};
};

TEST_F(RealADBServerCheck, anOlderServerGivesWayToTheBundledADBsOwn) {
    OlderADBServer older(port_);
    ASSERT_TRUE(older.isListening());
    ScriptedQuestion question(OlderADBServerChoice::stop);
    CurrentADBServerRunner current(runner_, question);
    const ADBCommandResult result = blockingWait(current.run(features));
    EXPECT_EQ(result.status, 0);
    // A current server's feature list answered, so the real adb's own server replaced the older
    // one.
    EXPECT_TRUE(result.outputData.contains("sendrecv_v2")) << result.outputData.toStdString();
    EXPECT_FALSE(older.isListening());
}

TEST_F(RealADBServerCheck, anOlderServerTheUserKeepsStaysRunning) {
    OlderADBServer older(port_);
    ASSERT_TRUE(older.isListening());
    ScriptedQuestion question(OlderADBServerChoice::keep);
    CurrentADBServerRunner current(runner_, question);
    EXPECT_EQ(failureOf(current), ADBServerError::Reason::outdated);
    EXPECT_TRUE(older.isListening());
    EXPECT_EQ(question.asked, 1);
}

// This program answers every request with HTTP text, and the real adb reports that as a protocol
// fault. The check must give portTaken.
TEST_F(RealADBServerCheck, aPortHeldByAnotherProgramIsReportedAsSuch) {
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, port_));
    QObject::connect(&other, &QTcpServer::newConnection, [&other] {
        while (QTcpSocket* socket = other.nextPendingConnection()) {
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                socket->write("HTTP/1.0 400 Bad Request\r\n\r\n");
                socket->disconnectFromHost();
            });
        }
    });
    ScriptedQuestion question(OlderADBServerChoice::stop);
    CurrentADBServerRunner current(runner_, question);
    EXPECT_EQ(failureOf(current), ADBServerError::Reason::portTaken);
    other.close();
}

} // namespace
