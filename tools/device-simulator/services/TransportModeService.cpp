#include "services/TransportModeService.h"

#include "DeviceContext.h"
#include "transport/DeviceStream.h"

#include <cstdio>
#include <string>

namespace devicesim {

void runTcpipService(DeviceStream& stream, int port) {
    if (port <= 0) {
        stream.write("invalid port " + std::to_string(port) + "\n");
        return;
    }
    // adbd answers before it restarts and cannot tell the host when listening fails; the
    // simulator says so on its own standard error, for whoever runs it.
    std::string error;
    if (port > 65535 || !stream.context().listenAlso(static_cast<uint16_t>(port), error)) {
        std::fprintf(stderr, "pavrel-device-sim: tcpip %d: %s\n", port,
                     error.empty() ? "no such port" : error.c_str());
        std::fflush(stderr);
    }
    stream.write("restarting in TCP mode port: " + std::to_string(port) + "\n");
}

void runUsbService(DeviceStream& stream) {
    stream.context().stopListeningAlso();
    stream.write("restarting in USB mode\n");
}

} // namespace devicesim
