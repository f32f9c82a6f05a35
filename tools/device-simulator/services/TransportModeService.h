// adbd's "tcpip:PORT" and "usb:": where the phone can be reached. A real adbd restarts to listen
// on the new port; this phone keeps its connections and listens on the port as well, as a
// second way to reach the same phone.
#pragma once

namespace devicesim {

class DeviceStream;

void runTcpipService(DeviceStream& stream, int port);
void runUsbService(DeviceStream& stream);

} // namespace devicesim
