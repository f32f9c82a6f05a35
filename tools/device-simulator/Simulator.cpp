/*
 * Starts the simulated phone and runs it until a termination signal arrives. It checks the root
 * folder, bwrap and the phone userland, builds storage, the system image and the sandbox, and
 * probes the sandbox once. It then listens for adb connections and, if a control path is given,
 * for control commands. Phone holds the state those commands change, and apply sends each parsed
 * command to the faults, link, system image or server. A single poll loop serves the signalfd, the
 * device server and the control server. On a signal it stops listening, drops connections and
 * waits up to shutdownWait for services to end.
 */
#include "Simulator.h"

#include "DeviceContext.h"
#include "DeviceIdentity.h"
#include "control/ControlCommand.h"
#include "control/ControlServer.h"
#include "control/FaultState.h"
#include "control/LinkState.h"
#include "posix/BackgroundThreads.h"
#include "posix/ChildProcess.h"
#include "sandbox/DeviceSandbox.h"
#include "sandbox/DeviceStorage.h"
#include "transport/DeviceServer.h"
#include "userland/PhoneUserland.h"
#include "userland/SystemImage.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devicesim {

namespace {

// Services end soon after their connections drop; a shell command gets its grace period.
constexpr auto shutdownWait = std::chrono::seconds(5);

// The state that control commands change; system and server are borrowed from runSimulator, and
// server is null until the DeviceServer exists.
struct Phone {
    DeviceIdentity identity;
    FaultState faults;
    LinkState link;
    SystemImage& system;
    DeviceSandbox sandbox;
    BackgroundThreads threads;
    DeviceServer* server = nullptr;

    // Each command kind touches one piece of state; only authorisation and dropNow act on the
    // server, so server must be set before a command of either kind runs.
    void apply(const ControlCommand& command) {
        switch (command.kind) {
        case ControlCommand::Kind::authorisation:
            faults.setAuthorisationRefused(command.enabled);
            // The adb server reconnects and meets the new answer in the handshake.
            server->dropAll();
            break;
        case ControlCommand::Kind::dropNow:
            server->dropAll();
            break;
        case ControlCommand::Kind::dropAfter:
            faults.setDropAfter(command.amount);
            break;
        case ControlCommand::Kind::silence:
            faults.setSilent(command.enabled);
            break;
        case ControlCommand::Kind::rate:
            faults.setRate(command.amount);
            break;
        case ControlCommand::Kind::link:
            // A present amount becomes the link delay in microseconds together with command.total;
            // an absent amount clears the link settings.
            link.set(command.amount
                         ? std::optional<LinkSettings>(LinkSettings{
                               std::chrono::microseconds(*command.amount), command.total})
                         : std::nullopt);
            break;
        case ControlCommand::Kind::batteryLevel:
            // A missing amount sets the level to 0.
            system.setBatteryLevel(static_cast<int>(command.amount.value_or(0)));
            break;
        case ControlCommand::Kind::charging:
            system.setCharging(command.enabled);
            break;
        case ControlCommand::Kind::wifi:
            // The amount is narrowed to a 32-bit address and total gives the unsigned second
            // field; an absent amount clears the Wi-Fi address.
            system.setWifiAddress(command.amount ? std::optional<WifiAddress>(WifiAddress{
                                                       static_cast<uint32_t>(*command.amount),
                                                       static_cast<unsigned>(command.total)})
                                                 : std::nullopt);
            break;
        case ControlCommand::Kind::storage:
            system.setStorageReport(command.amount ? std::optional<StorageReport>(StorageReport{
                                                         *command.amount, command.total})
                                                   : std::nullopt);
            break;
        }
    }

    // What went wrong, or nothing.
    std::string execute(std::string_view line) {
        // A line that does not parse leaves every piece of state unchanged and returns only the
        // parser's error text.
        const auto parsed = parseControlCommand(line);
        if (parsed.command) {
            apply(*parsed.command);
        }
        return parsed.error;
    }
};

// A path that is missing, or that stat cannot read, counts as no folder.
bool isFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

UniqueFd terminationSignals() {
    sigset_t signals;
    ::sigemptyset(&signals);
    ::sigaddset(&signals, SIGTERM);
    ::sigaddset(&signals, SIGINT);
    ::sigaddset(&signals, SIGHUP);
    // Blocked before any thread starts, so that every thread inherits the mask and only the
    // signalfd sees them.
    ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A signalfd that cannot be created yields a UniqueFd holding -1, which poll then never
    // reports as ready.
    return UniqueFd(::signalfd(-1, &signals, SFD_CLOEXEC));
}

// Finds out at start, not at the first command, when bubblewrap cannot set up the shell here
// (no user namespaces, for example).
bool sandboxWorks(const DeviceSandbox& sandbox, std::string& error) {
    // Runs "exit 0" through the same command line and environment the shell uses, with stderr
    // merged into output so that bwrap's complaint can be returned.
    ChildProcess probe =
        startChildProcess(sandbox.commandLine("exit 0", ""), sandbox.launcherEnvironment(),
                          ChildStreams::mergedOutput, error);
    if (probe.pid < 0) {
        return false;
    }
    // Closing the child's input first means it cannot wait on our end, and the read loop below
    // runs until the child closes its output.
    probe.input.reset();
    std::string said;
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(probe.output.get(), buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<size_t>(n));
    }
    // A nonzero result means bwrap or the shell inside it failed; the cancel check never fires and
    // the wait is given 0 ms.
    if (waitForChild(
            probe.pid, [] { return false; }, std::chrono::milliseconds(0)) != 0) {
        // Trailing newlines are trimmed so that the message fits in the one-line "cannot start"
        // error.
        error = said.empty() ? "bwrap failed" : said;
        while (!error.empty() && error.back() == '\n') {
            error.pop_back();
        }
        return false;
    }
    return true;
}

} // namespace

int runSimulator(const SimulatorOptions& options) {
    // This must come before any thread or child starts, because the blocked mask is inherited from
    // this thread.
    UniqueFd signals = terminationSignals();
    // Writes to a peer that has gone away return an error instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    auto fail = [](const std::string& message) {
        std::fprintf(stderr, "pavrel-device-sim: %s\n", message.c_str());
        return 1;
    };
    if (!isFolder(options.root)) {
        return fail(options.root + " is not a folder");
    }
    const std::string bubblewrap = findProgram("bwrap");
    if (bubblewrap.empty()) {
        return fail("bwrap (bubblewrap) is not installed; the phone's shell needs it");
    }
    std::string error;
    const PhoneUserland userland = findPhoneUserland(error);
    if (!error.empty()) {
        return fail(error);
    }
    // realpath allocates its result with malloc, so it is copied into a string and freed at once.
    char* rootPath = ::realpath(options.root.c_str(), nullptr);
    if (!rootPath) {
        return fail("cannot resolve " + options.root + ": " + std::strerror(errno));
    }
    const std::string root = rootPath;
    std::free(rootPath);
    DeviceStorage storage(root, error);
    if (!error.empty()) {
        return fail(error);
    }
    const DeviceIdentity identity{options.model, options.androidVersion};
    SystemImage system(identity, userland, options.batteryLevel, options.charging, error);
    if (!error.empty()) {
        return fail(error);
    }
    // The sandbox is given the resolved root and the system image path, and gets the /bin link
    // only on releases that have one.
    Phone phone{identity,
                {},
                {},
                system,
                DeviceSandbox(bubblewrap, root, system.path(), userland, identity.hasBinLink()),
                {}};
    if (!sandboxWorks(phone.sandbox, error)) {
        return fail("the phone's shell cannot start: " + error);
    }
    DeviceContext context{phone.identity,
                          phone.faults,
                          phone.link,
                          phone.sandbox,
                          storage,
                          phone.threads,
                          {},
                          {},
                          {}};
    // The connection callbacks capture the server, so they can only be filled in after it is
    // built; phone.server is set here, before the first execute below can reach apply.
    DeviceServer server(context);
    phone.server = &server;
    context.dropAllConnections = [&server] { server.dropAll(); };
    context.listenAlso = [&server](uint16_t port, std::string& problem) {
        return server.listenAlso(port, problem);
    };
    context.stopListeningAlso = [&server] { server.stopListeningAlso(); };
    // The starting Wi-Fi address and each fault from the options go through the same parser as
    // control commands, so they use the same syntax.
    phone.execute("wifi " + options.wifiAddress);
    for (const auto& fault : options.faults) {
        phone.execute(fault);
    }
    if (!server.listen(options.port, error)) {
        return fail(error);
    }
    ControlServer control([&phone](std::string_view line) { return phone.execute(line); });
    if (!options.controlPath.empty() && !control.listen(options.controlPath, error)) {
        return fail(error);
    }
    std::printf("pavrel-device-sim: listening on 127.0.0.1:%u\n", server.port());
    std::fflush(stdout);

    for (;;) {
        // The list is rebuilt on every pass because the server and control sets change as
        // connections come and go; index 0 is always the signalfd.
        std::vector<pollfd> descriptors = {{signals.get(), POLLIN, 0}};
        server.addPollDescriptors(descriptors);
        control.addPollDescriptors(descriptors);
        if (::poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Any event on the signalfd ends the loop; the signal is not read, since the process is
        // about to stop.
        if (descriptors[0].revents != 0) {
            break;
        }
        server.handleReady(descriptors);
        control.handleReady(descriptors);
    }

    server.stopListening();
    phone.faults.setSilent(false);
    server.dropAll();
    // Services get up to shutdownWait (5 s) to end once their connections have dropped.
    if (!phone.threads.waitUntilIdle(shutdownWait)) {
        // A service is stuck; its sandbox dies with us (bwrap --die-with-parent).
        std::fprintf(stderr, "pavrel-device-sim: stopping with work still running\n");
        std::fflush(stderr);
        std::error_code ignored;
        std::filesystem::remove_all(system.path(), ignored);
        if (!options.controlPath.empty()) {
            ::unlink(options.controlPath.c_str());
        }
        // _Exit skips destructors and atexit handlers, so the stuck thread is never waited on;
        // this is why the system image folder and the control socket are removed by hand just
        // before it.
        std::_Exit(0);
    }
    return 0;
}

} // namespace devicesim
