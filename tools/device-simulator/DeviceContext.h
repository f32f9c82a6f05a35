// What every connection and service of the phone shares.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace devicesim {

class BackgroundThreads;
class DeviceSandbox;
class FaultState;
class LinkState;
class DeviceStorage;
struct DeviceIdentity;

struct DeviceContext {
    const DeviceIdentity& identity;
    FaultState& faults;
    const LinkState& link;
    const DeviceSandbox& sandbox;
    const DeviceStorage& storage;
    BackgroundThreads& threads;
    std::function<void()> dropAllConnections;
    // "tcpip:PORT" and "usb:": the phone listens on another port as well, or on its first only.
    std::function<bool(uint16_t port, std::string& error)> listenAlso;
    std::function<void()> stopListeningAlso;
};

} // namespace devicesim
