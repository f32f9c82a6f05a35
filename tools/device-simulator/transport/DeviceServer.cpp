/*
 * Opens listening sockets on loopback, keeps the phone's first port at the front of the list and
 * any further ports after it, and gives each accepted client a DeviceConnection served on a
 * background thread. The main loop calls addPollDescriptors, polls, and passes the results to
 * handleReady. listenAlso and stopListeningAlso change the listener list from other threads under
 * the mutex, then write to the eventfd so a poll in progress returns and the next round watches
 * the new set. Connections are held only as weak pointers, for dropAll.
 */
#include "transport/DeviceServer.h"

#include "DeviceContext.h"
#include "posix/BackgroundThreads.h"
#include "transport/DeviceConnection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace devicesim {

namespace {

UniqueFd listeningSocket(uint16_t& port, std::string& error) {
    // Not blocking: a connection that poll announced may be gone when accept comes.
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!socket.valid()) {
        error = std::string("cannot create a socket: ") + std::strerror(errno);
        return {};
    }
    // SO_REUSEADDR lets the port be bound again while earlier connections on it linger in
    // TIME_WAIT.
    const int yes = 1;
    ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The backlog is 16; errno is read straight after whichever of bind or listen failed.
    if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket.get(), 16) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return {};
    }
    // getsockname reports the bound port, which differs from the requested one only when 0 was
    // asked for.
    socklen_t length = sizeof address;
    ::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return socket;
}

} // namespace

// The eventfd is non-blocking, so draining it in handleReady never stalls the main loop.
DeviceServer::DeviceServer(DeviceContext& context)
    : context_(context), wake_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

bool DeviceServer::listen(uint16_t port, std::string& error) {
    UniqueFd socket = listeningSocket(port, error);
    if (!socket.valid()) {
        return false;
    }
    std::lock_guard lock(mutex_);
    port_ = port;
    // Inserted at the front, so this port is the first one, which stopListeningAlso keeps.
    listeners_.insert(listeners_.begin(), Listener{std::move(socket), port});
    return true;
}

bool DeviceServer::listenAlso(uint16_t port, std::string& error) {
    {
        std::lock_guard lock(mutex_);
        // A port already listened on counts as success; nothing is opened and `error` is left
        // untouched.
        if (std::any_of(listeners_.begin(), listeners_.end(),
                        [port](const Listener& known) { return known.port == port; })) {
            return true;
        }
    }
    UniqueFd socket = listeningSocket(port, error);
    if (!socket.valid()) {
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        listeners_.push_back({std::move(socket), port});
    }
    // Wakes the poll so the new socket is watched from the next round on.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
    return true;
}

void DeviceServer::stopListeningAlso() {
    std::lock_guard lock(mutex_);
    // Index 0, the first port, is kept; with one listener or none, nothing is removed, though the
    // poll is still woken.
    if (listeners_.size() > 1) {
        listeners_.erase(listeners_.begin() + 1, listeners_.end());
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(wake_.get(), &one, sizeof one);
}

void DeviceServer::addPollDescriptors(std::vector<pollfd>& descriptors) const {
    // The wake descriptor comes first, then each listener in list order.
    descriptors.push_back({wake_.get(), POLLIN, 0});
    std::lock_guard lock(mutex_);
    for (const auto& listener : listeners_) {
        descriptors.push_back({listener.socket.get(), POLLIN, 0});
    }
}

void DeviceServer::handleReady(const std::vector<pollfd>& descriptors) {
    for (const auto& descriptor : descriptors) {
        if (descriptor.revents == 0) {
            continue;
        }
        // Reading the eventfd resets its counter so it stops reporting ready; the wake-up only had
        // to end the poll.
        if (descriptor.fd == wake_.get()) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t read = ::read(wake_.get(), &count, sizeof count);
            continue;
        }
        bool listening = false;
        {
            std::lock_guard lock(mutex_);
            listening = std::any_of(listeners_.begin(), listeners_.end(), [&](const auto& known) {
                return known.socket.get() == descriptor.fd;
            });
        }
        // A port closed since the poll began may have a new descriptor of the same number.
        if (listening) {
            acceptConnection(descriptor.fd);
        }
    }
}

void DeviceServer::acceptConnection(int socket) {
    // The socket is non-blocking, so a client gone since the poll makes accept fail at once; that
    // failure is ignored.
    UniqueFd client(::accept4(socket, nullptr, nullptr, SOCK_CLOEXEC));
    if (!client.valid()) {
        return;
    }
    const int yes = 1;
    ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    auto connection = std::make_shared<DeviceConnection>(std::move(client), context_);
    {
        std::lock_guard lock(mutex_);
        // Entries of connections that have ended are pruned here, on each accept.
        std::erase_if(connections_, [](const auto& known) { return known.expired(); });
        connections_.push_back(connection);
    }
    // The thread's lambda holds a shared_ptr, keeping the connection alive while serve runs.
    context_.threads.start([connection] { connection->serve(); });
}

void DeviceServer::stopListening() {
    std::lock_guard lock(mutex_);
    // Clears every listener, the first port included.
    listeners_.clear();
}

void DeviceServer::dropAll() {
    std::lock_guard lock(mutex_);
    for (const auto& known : connections_) {
        // Connections already destroyed are skipped.
        if (auto connection = known.lock()) {
            connection->drop();
        }
    }
}

} // namespace devicesim
