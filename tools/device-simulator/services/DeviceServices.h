// The services a stream can open on the phone ("shell,v2,raw:ls", "exec:cat x", "sync:",
// "tcpip:5555", "usb:").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace devicesim {

class DeviceStream;

struct ServiceRequest {
    enum class Kind { shell, exec, sync, tcpip, usb };
    Kind kind = Kind::shell;
    bool packetProtocol = false; // shell v2: stdout, stderr and exit status in packets
    bool terminal = false;       // a pseudo-terminal instead of pipes
    std::string terminalType;    // TERM for a terminal session
    std::string command;         // empty: an interactive shell
    int port = 0;                // tcpip: the port asked for
};

// Unknown services give nothing; the connection then refuses the OPEN. A phone without the shell
// protocol knows only the plain "shell:" form and runs its commands on a terminal, as adbd did
// before Android 7.
std::optional<ServiceRequest> parseServiceRequest(std::string_view destination, bool shellProtocol);

// Runs the service on its own thread until it closes the stream.
void startService(const ServiceRequest& request, std::shared_ptr<DeviceStream> stream);

} // namespace devicesim
