/*
 * Runs a private adb server and a simulated phone as child processes for integration tests. start
 * makes a temporary workspace with an sdcard folder and starts adb in the foreground on a free
 * loopback port, exported through ANDROID_ADB_SERVER_PORT. It then starts the simulator on port 0,
 * takes its announced address as the serial, runs adb connect and polls `adb devices` for the
 * awaited state. A throw anywhere in start runs stop, which shuts the server down, restores the
 * variable, stops the simulator and drops the workspace. adb, shell, state and waitForState all go
 * through the private port, while control uses a local socket in the workspace.
 */
#include "DeviceSimulatorFixture.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <csignal>
#include <stdexcept>
#include <sys/prctl.h>

namespace {

// Milliseconds, used for starting, connecting, reading and polling. stopTimeout bounds each wait
// when shutting down.
constexpr int startTimeout = 20000;
constexpr int stopTimeout = 10000;

// A child that outlived a crashed test run would keep ports and processes busy. SIGTERM lets the
// simulator still end its shells and remove its temporary files.
void dieWithTestProcess() {
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// Port 0 lets the system choose a port. The probe closes when it leaves scope, so the port is only
// free at that moment, not reserved.
quint16 freeLoopbackPort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) {
        throw std::runtime_error("no free port on 127.0.0.1");
    }
    return probe.serverPort();
}

// A connection within 200 ms counts as listening. The caller uses this as its poll step.
bool acceptsConnections(quint16 port) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

// terminate first so the child can clean up, then kill if it hasn't exited within stopTimeout.
void stopProcess(QProcess& process) {
    if (process.state() == QProcess::NotRunning) {
        return;
    }
    process.terminate();
    if (!process.waitForFinished(stopTimeout)) {
        process.kill();
        process.waitForFinished(stopTimeout);
    }
}

} // namespace

// The path comes from a macro set at build time.
QString DeviceSimulatorFixture::defaultSimulatorPath() {
    return QStringLiteral(PAVREL_DEVICE_SIM_PATH);
}

DeviceSimulatorFixture::DeviceSimulatorFixture() : DeviceSimulatorFixture(Options{}) {}

DeviceSimulatorFixture::DeviceSimulatorFixture(Options options) : options_(std::move(options)) {}

// stop checks each part before acting, so the destructor also works after a failed or repeated
// stop.
DeviceSimulatorFixture::~DeviceSimulatorFixture() {
    stop();
}

QString DeviceSimulatorFixture::root() const {
    // Empty before start and after stop, since the workspace only exists in between.
    return workspace_ ? workspace_->filePath(QStringLiteral("sdcard")) : QString();
}

void DeviceSimulatorFixture::start() {
    try {
        // Created first because root(), the server log and the control socket path all live inside
        // it.
        workspace_ = std::make_unique<QTemporaryDir>();
        if (!workspace_->isValid() || !QDir(workspace_->path()).mkpath(QStringLiteral("sdcard"))) {
            throw std::runtime_error("cannot create a temporary folder for the phone");
        }
        startADBServer();
        startSimulator();
        connect();
    } catch (...) {
        // Undoes whatever had started, then rethrows the original error.
        stop();
        throw;
    }
}

void DeviceSimulatorFixture::startADBServer() {
    // Remembered so stop can restore the variable, telling "unset" apart from "set to empty".
    hadPreviousServerPort_ = qEnvironmentVariableIsSet("ANDROID_ADB_SERVER_PORT");
    previousServerPort_ = qgetenv("ANDROID_ADB_SERVER_PORT");
    adbServerPort_ = freeLoopbackPort();
    // Set before the server starts, so every adb run from this process, including code under test,
    // reaches the private server.
    qputenv("ANDROID_ADB_SERVER_PORT", QByteArray::number(adbServerPort_));

    adbServer_ = std::make_unique<QProcess>();
    adbServer_->setChildProcessModifier(dieWithTestProcess);
    // The foreground server logs every step; keep that out of the test output.
    adbServer_->setProcessChannelMode(QProcess::MergedChannels);
    adbServer_->setStandardOutputFile(workspace_->filePath(QStringLiteral("adb-server.log")));
    // Only in this case does the server get a copied, extended environment. Otherwise it inherits
    // this process's environment.
    if (options_.delayedAcknowledgements) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("ADB_DELAYED_ACK"), QStringLiteral("1"));
        adbServer_->setProcessEnvironment(environment);
    }
    // In the foreground, so that the server is our child and ends with us.
    adbServer_->start(options_.adbPath, {QStringLiteral("-P"), QString::number(adbServerPort_),
                                         QStringLiteral("nodaemon"), QStringLiteral("server")});
    if (!adbServer_->waitForStarted(startTimeout)) {
        throw std::runtime_error("cannot start " + options_.adbPath.toStdString() + ": " +
                                 adbServer_->errorString().toStdString());
    }
    // Until the server listens, an adb client would start a daemon of its own.
    const QDeadlineTimer deadline(startTimeout);
    while (!acceptsConnections(adbServerPort_)) {
        if (deadline.hasExpired() || adbServer_->state() == QProcess::NotRunning) {
            throw std::runtime_error("the adb server did not start listening");
        }
        // Polls about every 50 ms plus the 200 ms connect attempt, and stops early if the server
        // exited.
        QThread::msleep(50);
    }
}

void DeviceSimulatorFixture::startSimulator() {
    // With port 0 the simulator picks its own port and reports it on standard output.
    QStringList arguments = {
        QStringLiteral("--root"),    root(),
        QStringLiteral("--port"),    QStringLiteral("0"),
        QStringLiteral("--model"),   options_.model,
        QStringLiteral("--android"), options_.androidVersion,
        QStringLiteral("--battery"), QString::number(options_.batteryLevel),
        QStringLiteral("--control"), workspace_->filePath(QStringLiteral("control"))};
    if (options_.charging) {
        arguments << QStringLiteral("--charging");
    }
    if (!options_.wifiAddress.isEmpty()) {
        arguments << QStringLiteral("--wifi-address") << options_.wifiAddress;
    }
    if (options_.pairingPort != 0) {
        arguments << QStringLiteral("--pairing-port") << QString::number(options_.pairingPort)
                  << QStringLiteral("--pairing-code") << options_.pairingCode;
    }
    for (const auto& fault : options_.faults) {
        arguments << QStringLiteral("--fault") << fault;
    }
    simulator_ = std::make_unique<QProcess>();
    simulator_->setChildProcessModifier(dieWithTestProcess);
    simulator_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    simulator_->start(options_.simulatorPath, arguments);
    if (!simulator_->waitForStarted(startTimeout)) {
        throw std::runtime_error("cannot start " + options_.simulatorPath.toStdString() + ": " +
                                 simulator_->errorString().toStdString());
    }
    static const QRegularExpression listening(
        QStringLiteral("listening on (127\\.0\\.0\\.1:\\d+)"));
    QByteArray announced;
    const QDeadlineTimer deadline(startTimeout);
    // A waitForReadyRead time-out is retried. Only the deadline or an exited process ends the wait
    // with an error.
    while (!announced.contains('\n')) {
        if (deadline.hasExpired() || !simulator_->waitForReadyRead(200)) {
            if (deadline.hasExpired() || simulator_->state() == QProcess::NotRunning) {
                throw std::runtime_error("the simulator did not start listening");
            }
            continue;
        }
        announced += simulator_->readAllStandardOutput();
    }
    const auto match = listening.match(QString::fromUtf8(announced));
    if (!match.hasMatch()) {
        throw std::runtime_error("unexpected simulator output: " + announced.toStdString());
    }
    serial_ = match.captured(1);
}

void DeviceSimulatorFixture::connect() {
    // adb connect exits 0 even when it fails; the device list tells the truth.
    const ADBResult connected = adb({QStringLiteral("connect"), serial_});
    if (!connected.finished) {
        throw std::runtime_error("adb connect did not finish");
    }
    // Polls with waitForState's default of 20 seconds.
    if (!waitForState(options_.awaitedState)) {
        throw std::runtime_error(
            "the phone is not listed as " + options_.awaitedState.toStdString() +
            " (adb connect said: " + connected.standardOutput.trimmed().toStdString() + ")");
    }
}

void DeviceSimulatorFixture::stop() {
    if (adbServer_) {
        if (adbServer_->state() != QProcess::NotRunning) {
            // Asks the server to exit through the client. If it is still running after
            // stopTimeout, it is terminated, then killed.
            adb({QStringLiteral("kill-server")}, {}, stopTimeout);
            if (!adbServer_->waitForFinished(stopTimeout)) {
                stopProcess(*adbServer_);
            }
        }
        adbServer_.reset();
        // Restored only when a server object existed, which is also when the variable was changed.
        if (hadPreviousServerPort_) {
            qputenv("ANDROID_ADB_SERVER_PORT", previousServerPort_);
        } else {
            qunsetenv("ANDROID_ADB_SERVER_PORT");
        }
    }
    if (simulator_) {
        stopProcess(*simulator_);
        simulator_.reset();
    }
    // Dropping the temporary directory removes the sdcard folder, the server log and the control
    // path.
    workspace_.reset();
    serial_.clear();
}

// One command per connection with a one-line answer. Anything but "ok", including an empty answer
// after the deadline, throws.
void DeviceSimulatorFixture::control(const QString& command) const {
    QLocalSocket socket;
    socket.connectToServer(workspace_->filePath(QStringLiteral("control")));
    if (!socket.waitForConnected(startTimeout)) {
        throw std::runtime_error("cannot reach the simulator's control socket");
    }
    socket.write(command.toUtf8() + '\n');
    QByteArray answer;
    const QDeadlineTimer deadline(startTimeout);
    while (!answer.contains('\n') && !deadline.hasExpired()) {
        if (socket.waitForReadyRead(200)) {
            answer += socket.readAll();
        }
    }
    if (answer.trimmed() != "ok") {
        throw std::runtime_error("control command '" + command.toStdString() +
                                 "' refused: " + answer.trimmed().toStdString());
    }
}

// Prepends "-P port" so every call reaches the private server, never a default daemon.
DeviceSimulatorFixture::ADBResult DeviceSimulatorFixture::adb(const QStringList& arguments,
                                                              const QByteArray& input,
                                                              int timeoutMilliseconds) const {
    QProcess process;
    process.setChildProcessModifier(dieWithTestProcess);
    process.start(options_.adbPath,
                  QStringList{QStringLiteral("-P"), QString::number(adbServerPort_)} + arguments);
    ADBResult result;
    if (!process.waitForStarted(startTimeout)) {
        // A process that never started yields finished=false, exitStatus -1 and empty output.
        return result;
    }
    process.write(input);
    // Closing standard input lets adb see end of input once `input` is written.
    process.closeWriteChannel();
    result.finished = process.waitForFinished(timeoutMilliseconds);
    if (!result.finished) {
        process.kill();
        process.waitForFinished(stopTimeout);
    }
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    // A crash or kill reports -1 instead of an exit code.
    result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

DeviceSimulatorFixture::ADBResult DeviceSimulatorFixture::shell(const QString& command) const {
    // `-s serial` makes adb address the simulated phone.
    return adb({QStringLiteral("-s"), serial_, QStringLiteral("shell"), command});
}

// `adb devices` lists "serial<TAB>state" lines. The header and blank lines have no matching first
// field, so they are skipped.
QString DeviceSimulatorFixture::state() const {
    const ADBResult listed = adb({QStringLiteral("devices")}, {}, startTimeout);
    for (const auto& line : QString::fromUtf8(listed.standardOutput).split(QLatin1Char('\n'))) {
        const QStringList pieces = line.split(QLatin1Char('\t'));
        if (pieces.size() >= 2 && pieces[0] == serial_) {
            return pieces[1].trimmed();
        }
    }
    return {};
}

bool DeviceSimulatorFixture::waitForState(const QString& state, int timeoutMilliseconds) const {
    const QDeadlineTimer deadline(timeoutMilliseconds);
    // Checks at once, then every 100 ms, until the state matches or the deadline passes.
    while (this->state() != state) {
        if (deadline.hasExpired()) {
            return false;
        }
        QThread::msleep(100);
    }
    return true;
}
