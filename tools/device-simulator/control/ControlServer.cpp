/*
 * Serves the control socket from a poll loop. listen binds a Unix stream socket at a path.
 * addPollDescriptors adds the listening socket and every connected client to the caller's poll
 * set, and handleReady then accepts new clients or reads from the ready ones. Each client keeps
 * its own buffer of unfinished input, every complete line goes to the execute callback, and the
 * result is written back as "ok" or "error: ...". sendControlCommand is the other end: it
 * connects, sends one line and reads one answer line.
 */
#include "control/ControlServer.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace devicesim {

namespace {

// Fills a zeroed sockaddr_un; the path needs room for its terminating NUL, so a path of exactly
// sizeof sun_path bytes is refused too.
bool makeAddress(const std::string& path, sockaddr_un& address, std::string& error) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) {
        error = "control socket path is too long: " + path;
        return false;
    }
    // Copies size + 1 bytes so the NUL comes along; the check above keeps this inside sun_path.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

} // namespace

ControlServer::ControlServer(std::function<std::string(std::string_view)> execute)
    : execute_(std::move(execute)) {}

// socket_ is valid only after a successful listen, which is also when path_ was set, so only a
// file this server bound is removed.
ControlServer::~ControlServer() {
    if (socket_.valid()) {
        ::unlink(path_.c_str());
    }
}

bool ControlServer::listen(const std::string& path, std::string& error) {
    sockaddr_un address;
    if (!makeAddress(path, address, error)) {
        return false;
    }
    // A socket left by an earlier run is replaced; any other file is not ours to remove.
    struct stat existing {};
    // lstat does not follow links, so a symbolic link at the path counts as not a socket and is
    // left in place.
    if (::lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            error = path + " exists and is not a socket";
            return false;
        }
        ::unlink(path.c_str());
    }
    // SOCK_CLOEXEC keeps the listening socket out of programs started later through exec.
    socket_.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket_.valid() ||
        ::bind(socket_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_.get(), 8) != 0) {
        error = "cannot listen on " + path + ": " + std::strerror(errno);
        // Closing the socket here leaves the destructor nothing to unlink.
        socket_.reset();
        return false;
    }
    // Kept for the destructor's unlink.
    path_ = path;
    return true;
}

void ControlServer::addPollDescriptors(std::vector<pollfd>& descriptors) const {
    if (socket_.valid()) {
        descriptors.push_back({socket_.get(), POLLIN, 0});
    }
    for (const auto& client : clients_) {
        descriptors.push_back({client.socket.get(), POLLIN, 0});
    }
}

void ControlServer::handleReady(const std::vector<pollfd>& descriptors) {
    for (const auto& descriptor : descriptors) {
        // Entries that match neither the listening socket nor a client fall through both checks,
        // so the caller may pass its whole poll vector, other descriptors included.
        if (descriptor.revents == 0) {
            continue;
        }
        if (socket_.valid() && descriptor.fd == socket_.get()) {
            // A failed accept is ignored; the peer address is not wanted.
            UniqueFd client(::accept4(socket_.get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (client.valid()) {
                clients_.push_back({std::move(client), {}});
            }
            continue;
        }
        for (auto it = clients_.begin(); it != clients_.end(); ++it) {
            if (it->socket.get() == descriptor.fd) {
                // erase invalidates the iterator, so the loop breaks at once; a hung-up client
                // still has revents set and is read, gets 0 and is dropped here.
                if (!serveClient(*it)) {
                    clients_.erase(it);
                }
                break;
            }
        }
    }
}

bool ControlServer::serveClient(Client& client) {
    char buffer[4096];
    // At most 4096 bytes per wakeup; a line split across reads is joined in pending.
    const ssize_t n = ::read(client.socket.get(), buffer, sizeof buffer);
    if (n <= 0) {
        // End of stream or a read error drops the client; only an interrupted read keeps it.
        return n < 0 && errno == EINTR;
    }
    client.pending.append(buffer, static_cast<size_t>(n));
    size_t newline;
    // Runs every complete line in order: pending "a\nb" executes "a" and keeps "b" for the next
    // read. A trailing carriage return stays part of the line.
    while ((newline = client.pending.find('\n')) != std::string::npos) {
        const std::string line = client.pending.substr(0, newline);
        client.pending.erase(0, newline + 1);
        const std::string problem = execute_(line);
        const std::string answer = problem.empty() ? "ok\n" : "error: " + problem + "\n";
        if (!writeAll(client.socket.get(), answer.data(), answer.size())) {
            return false;
        }
    }
    // A client whose unfinished line grows to 64 KiB is dropped, which bounds pending.
    return client.pending.size() < 64 * 1024;
}

// `answer` carries either the local error text or the server's reply; true only when the reply is
// exactly "ok".
bool sendControlCommand(const std::string& path, const std::string& command, std::string& answer) {
    sockaddr_un address;
    if (!makeAddress(path, address, answer)) {
        return false;
    }
    UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!socket.valid() ||
        ::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        answer = "cannot connect to " + path + ": " + std::strerror(errno);
        return false;
    }
    const std::string line = command + "\n";
    if (!writeAll(socket.get(), line.data(), line.size())) {
        answer = "cannot send the command: " + std::string(std::strerror(errno));
        return false;
    }
    answer.clear();
    char c;
    // Reads one byte at a time up to the newline or the end of the stream, so an "error: ..."
    // reply lands in `answer` without its newline.
    while (::read(socket.get(), &c, 1) == 1 && c != '\n') {
        answer.push_back(c);
    }
    return answer == "ok";
}

} // namespace devicesim
