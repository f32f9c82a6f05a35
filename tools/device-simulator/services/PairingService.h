// Wireless debugging's pairing service (`adb pair HOST:PORT CODE`), as adbd serves it from
// Android 11 on: TLS 1.3 between self-signed certificates, SPAKE2 on the pairing code joined
// with keying material exported from the TLS session, then each side's PeerInfo sealed with
// AES-128-GCM under a key derived from the SPAKE2 result. A wrong code gives the two sides
// different keys, so neither can open the other's PeerInfo.
// Built on BoringSSL (Debian's android-libboringssl, the library adb itself uses), kept out of
// the simulator library so that no test process loads it next to OpenSSL.
#pragma once

#include "posix/FileDescriptorIO.h"

#include <cstdint>
#include <string>
#include <thread>

namespace devicesim {

class PairingService {
public:
    // `guid` is the device name the host learns on success ("adb-SERIAL-xxxxxx").
    PairingService(std::string code, std::string guid);
    ~PairingService();
    PairingService(const PairingService&) = delete;
    PairingService& operator=(const PairingService&) = delete;

    // Listens on 127.0.0.1:port and serves one host at a time on a thread of its own.
    bool start(uint16_t port, std::string& error);

private:
    void serve();

    const std::string code_;
    const std::string guid_;
    UniqueFd socket_;
    UniqueFd stop_;
    std::thread thread_;
};

} // namespace devicesim
