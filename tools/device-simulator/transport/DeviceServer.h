// The phone's TCP endpoints on 127.0.0.1: accepts the adb server's connections, each served on
// its own thread, and can drop them all at once. Besides its first port the phone can listen on
// more, as adbd does after "tcpip:PORT"; those are added from service threads and served by the
// main loop, which a wake-up descriptor tells to poll them.
#pragma once

#include "posix/FileDescriptorIO.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <poll.h>
#include <string>
#include <vector>

namespace devicesim {

class DeviceConnection;
struct DeviceContext;

class DeviceServer {
public:
    explicit DeviceServer(DeviceContext& context);

    // The first port; 0 takes any free port, and port() tells which.
    bool listen(uint16_t port, std::string& error);
    uint16_t port() const { return port_; }

    // Listens on `port` as well; a port the phone already listens on stays as it is.
    bool listenAlso(uint16_t port, std::string& error);
    // Closes every port but the first.
    void stopListeningAlso();

    void addPollDescriptors(std::vector<pollfd>& descriptors) const;
    void handleReady(const std::vector<pollfd>& descriptors);
    void stopListening();
    void dropAll();

private:
    struct Listener {
        UniqueFd socket;
        uint16_t port = 0;
    };
    void acceptConnection(int socket);

    DeviceContext& context_;
    UniqueFd wake_;
    uint16_t port_ = 0;
    mutable std::mutex mutex_;
    std::vector<Listener> listeners_; // the first port first
    std::vector<std::weak_ptr<DeviceConnection>> connections_;
};

} // namespace devicesim
