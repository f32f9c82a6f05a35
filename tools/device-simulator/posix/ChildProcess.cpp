/*
 * Starts a program in a forked child with its standard streams on pipes or on a new
 * pseudo-terminal, and waits for it to end. startChildProcess keeps the parent's ends in the
 * returned ChildProcess and the child's ends in local UniqueFds, which close in the parent on
 * return; the child copies them onto 0, 1 and 2. Every descriptor made here is close-on-exec, so
 * the program keeps only those three copies. A mutex makes opening a terminal and forking
 * exclusive across threads. waitForChild polls every 10 ms and kills the child once the grace
 * after abandonment has run out.
 */
#include "posix/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace devicesim {

namespace {

// openpty cannot mark its descriptors close-on-exec at once; while it runs, no other thread may
// fork, or that child would keep the terminal open and its session would never end.
std::mutex descriptorCreation;

// The pointers point into `texts`, which must outlive them unchanged; execve takes char* but does
// not write through them.
std::vector<char*> nullTerminated(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const auto& text : texts) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd) {
    int fds[2];
    // O_CLOEXEC is set atomically here, so pipes need no lock, unlike openpty.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    return true;
}

// Runs in the forked child: only async-signal-safe calls until execve.
[[noreturn]] void becomeChild(int in, int out, int err, bool terminal, char** argv, char** envp) {
    ::setsid();
    // setsid comes first: only a session leader without a controlling terminal can take one with
    // TIOCSCTTY.
    if (terminal) {
        ::ioctl(in, TIOCSCTTY, 0);
    }
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // The simulator blocks its termination signals and ignores SIGPIPE; a shell must not inherit
    // either.
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Caught signals return to their default at execve anyway, but an ignored one stays ignored,
    // hence the explicit reset of SIGPIPE.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigaction(SIGPIPE, &defaultAction, nullptr);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

} // namespace

ChildProcess startChildProcess(const std::vector<std::string>& arguments,
                               const std::vector<std::string>& environment, ChildStreams streams,
                               std::string& error) {
    ChildProcess child;
    UniqueFd childIn, childOut, childErr;
    if (streams == ChildStreams::pseudoTerminal) {
        int master = -1;
        int slave = -1;
        // Held to the end of this branch, past the two fcntl calls that close the window in which
        // the descriptors lack close-on-exec.
        std::lock_guard lock(descriptorCreation);
        if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) {
            error = std::string("cannot open a terminal: ") + std::strerror(errno);
            // Returns with pid still -1.
            return child;
        }
        ::fcntl(master, F_SETFD, FD_CLOEXEC);
        ::fcntl(slave, F_SETFD, FD_CLOEXEC);
        child.terminal.reset(master);
        // input and output are separate copies of the master so each can be closed on its own;
        // terminal keeps the original for window size changes.
        child.input.reset(::fcntl(master, F_DUPFD_CLOEXEC, 0));
        child.output.reset(::fcntl(master, F_DUPFD_CLOEXEC, 0));
        // Only the slave is kept for the child; childOut and childErr stay invalid, so all three
        // streams fall back to it below.
        childIn.reset(slave);
    } else {
        // In the first pipe the child reads childIn and the parent writes input; in the second the
        // parent reads output and the child writes childOut.
        bool made = makePipe(childIn, child.input) && makePipe(child.output, childOut);
        if (made && streams == ChildStreams::separatePipes) {
            made = makePipe(child.errors, childErr);
        }
        if (!made) {
            error = std::string("cannot create pipes: ") + std::strerror(errno);
            // Pipes already made close with the locals and the fresh ChildProcess.
            return ChildProcess{};
        }
    }
    const int in = childIn.get();
    const int out = childOut.valid() ? childOut.get() : in;
    // Merged output: err falls back to out, so stderr shares stdout's pipe; on a terminal, out and
    // err both fall back to the slave.
    const int err = childErr.valid() ? childErr.get() : out;

    // Built before fork, so the child needs no allocation.
    auto argv = nullTerminated(arguments);
    auto envp = nullTerminated(environment);
    pid_t pid;
    {
        std::lock_guard lock(descriptorCreation);
        pid = ::fork();
    }
    if (pid < 0) {
        error = std::string("cannot start a process: ") + std::strerror(errno);
        return ChildProcess{};
    }
    // becomeChild never returns.
    if (pid == 0) {
        becomeChild(in, out, err, streams == ChildStreams::pseudoTerminal, argv.data(),
                    envp.data());
    }
    // The child's ends close here in the parent, so reads on output see end of stream once the
    // child and its descendants have closed them.
    child.pid = pid;
    return child;
}

int waitForChild(pid_t pid, const std::function<bool()>& abandoned,
                 std::chrono::milliseconds grace) {
    using clock = std::chrono::steady_clock;
    std::optional<clock::time_point> killAt;
    bool killed = false;
    for (;;) {
        int status = 0;
        // WNOHANG lets the loop check `abandoned` and the kill deadline between polls.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            if (WIFEXITED(status)) {
                return WEXITSTATUS(status);
            }
            // Killed by SIGKILL (9) gives 137; 255 when neither exited nor signalled.
            return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 255;
        }
        // Any failure but an interrupt, such as no such child, gives 255.
        if (done < 0 && errno != EINTR) {
            return 255;
        }
        // `abandoned` is asked only until it first says true; the grace runs from that moment.
        if (!killAt && abandoned()) {
            killAt = clock::now() + grace;
        }
        // SIGKILL goes out once; the loop keeps going until waitpid reaps the child.
        if (killAt && !killed && clock::now() >= *killAt) {
            ::kill(pid, SIGKILL);
            killed = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

} // namespace devicesim
