// scripts/demo against the real simulator, adb and sample phone: the phone is reachable from
// the command it starts, the build's sample stays untouched, and nothing outlives the demo.
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <map>

namespace {

const QString buildDir = QStringLiteral(PAVREL_BUILD_DIR);
// The adb helper bundled inside the built app, used both by the demo and by TearDown to stop a
// leftover server.
const QString adb = buildDir + "/Pavrel.app/Contents/Helpers/adb";

// True if something accepts a TCP connection on the local port within two seconds. It is used both
// to detect leftovers and to decide whether TearDown must act.
bool isListening(int port) {
    QTcpSocket socket;
    socket.connectToHost("127.0.0.1", static_cast<quint16>(port));
    return socket.waitForConnected(2000);
}

bool processExists(qint64 pid) {
    // Signal 0 is not delivered; kill only reports whether the pid can be signalled, so a process
    // that cannot be signalled also counts as absent.
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// "name=value" lines the session printed.
std::map<QString, QString> reported(const QByteArray& output) {
    std::map<QString, QString> values;
    // Names are lowercase letters and hyphens. A repeated name overwrites the earlier one, so the
    // last printed value wins.
    const QRegularExpression line("^([a-z-]+)=(.*)$", QRegularExpression::MultilineOption);
    auto matches = line.globalMatch(QString::fromUtf8(output));
    while (matches.hasNext()) {
        const auto match = matches.next();
        values[match.captured(1)] = match.captured(2);
    }
    return values;
}

class DemoScriptTest : public testing::Test {
protected:
    // TMPDIR points the demo's temporary files into this private folder, so expectNothingLeft can
    // require it to be empty. ANDROID_ADB_SERVER_PORT is removed so the demo does not reuse an
    // inherited port.
    void SetUp() override {
        ASSERT_TRUE(temporary.isValid());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", temporary.path());
        environment.remove("ANDROID_ADB_SERVER_PORT");
        demo.setProcessEnvironment(environment);
    }

    // Should the demo fail to clean up, the test reports it and then does it, so that nothing
    // outlives the test either.
    void TearDown() override {
        // TearDown works from output, so tests must store what they read there. It stops the adb
        // server on its reported port, then kills the session, then kills the demo if it is still
        // running.
        const auto values = reported(output);
        if (values.count("adb-server-port") == 1 &&
            isListening(values.at("adb-server-port").toInt())) {
            QProcessEnvironment environment;
            environment.insert("ANDROID_ADB_SERVER_PORT", values.at("adb-server-port"));
            QProcess killServer;
            killServer.setProcessEnvironment(environment);
            killServer.start(adb, {"kill-server"});
            killServer.waitForFinished(10000);
        }
        if (values.count("session-pid") == 1) {
            ::kill(static_cast<pid_t>(values.at("session-pid").toLongLong()), SIGKILL);
        }
        if (demo.state() != QProcess::NotRunning) {
            demo.kill();
            demo.waitForFinished(10000);
        }
    }

    void startDemo(const char* sessionMode) {
        // The build folder comes first. After "--" come the session command, the adb path and the
        // mode: the tests use "quit" for a session that finishes by itself and "wait" for one they
        // interrupt.
        demo.start(PAVREL_DEMO_SCRIPT, {buildDir, "--", PAVREL_DEMO_SESSION, adb, sessionMode});
        ASSERT_TRUE(demo.waitForStarted());
    }

    // Everything the demo started is gone: servers, the session, and its copy of the phone.
    void expectNothingLeft(const std::map<QString, QString>& values) {
        // Both ports must have been reported. The session pid is only checked if it was printed.
        ASSERT_EQ(values.count("adb-server-port"), 1u);
        ASSERT_EQ(values.count("device-port"), 1u);
        EXPECT_FALSE(isListening(values.at("adb-server-port").toInt())) << "adb server";
        EXPECT_FALSE(isListening(values.at("device-port").toInt())) << "simulator";
        if (values.count("session-pid") == 1) {
            EXPECT_FALSE(processExists(values.at("session-pid").toLongLong())) << "session";
        }
        EXPECT_TRUE(
            QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
            << "temporary files";
        // The session writes this file onto the phone, so finding it in the build's sample folder
        // would mean the demo served the original instead of a copy.
        EXPECT_FALSE(QFile::exists(buildDir + "/sample-phone/Download/written by the demo.txt"))
            << "the phone must serve a copy of the sample";
    }

    QTemporaryDir temporary;
    QProcess demo;
    // Kept as a member so TearDown can still find the reported ports and pid after a failed
    // assertion.
    QByteArray output; // what the demo printed so far
};

TEST_F(DemoScriptTest, phoneIsReachableAndEverythingStopsWhenTheSessionQuits) {
    startDemo("quit");
    ASSERT_TRUE(demo.waitForFinished(120000));
    output = demo.readAllStandardOutput();
    EXPECT_EQ(demo.exitCode(), 0) << output.toStdString()
                                  << demo.readAllStandardError().toStdString();
    const auto values = reported(output);
    ASSERT_EQ(values.count("session-pid"), 1u) << output.toStdString();
    expectNothingLeft(values);
}

TEST_F(DemoScriptTest, interruptStopsEverything) {
    startDemo("wait");
    // Reads until the session-pid line has appeared, or until no output arrives for two minutes.
    // The interrupt is sent only once the session is running, so cleanup of a live session is what
    // gets exercised.
    while (!output.contains("session-pid=") && demo.waitForReadyRead(120000)) {
        output += demo.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("session-pid=")) << demo.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(demo.processId()), SIGINT);
    ASSERT_TRUE(demo.waitForFinished(60000));
    // 130 is the shell convention of 128 plus SIGINT's number, 2.
    EXPECT_EQ(demo.exitCode(), 130);
    output += demo.readAllStandardOutput();
    expectNothingLeft(reported(output));
}

TEST_F(DemoScriptTest, missingBuildIsReportedBeforeAnythingStarts) {
    // With a build folder that does not exist and "true" as the session, the script must exit 1
    // with its message before creating anything in TMPDIR.
    demo.start(PAVREL_DEMO_SCRIPT, {temporary.filePath("no-build"), "--", "true"});
    ASSERT_TRUE(demo.waitForFinished(30000));
    EXPECT_EQ(demo.exitCode(), 1);
    EXPECT_TRUE(demo.readAllStandardError().contains("is missing; build first"));
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

} // namespace
