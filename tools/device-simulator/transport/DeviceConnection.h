// One transport connection from the adb server: the CNXN/AUTH handshake, then the messages of
// its streams. The reader runs on the connection's own thread; services write from theirs. With
// a link set, messages in each direction pass through a LinkLine, and a thread per direction
// hands them on when they are due.
#pragma once

#include "posix/FileDescriptorIO.h"
#include "transport/ADBMessage.h"
#include "transport/LinkLine.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace devicesim {

struct DeviceContext;
class DeviceStream;

class DeviceConnection : public std::enable_shared_from_this<DeviceConnection> {
public:
    DeviceConnection(UniqueFd socket, DeviceContext& context);

    // Reads and handles messages until the link ends; then closes every stream.
    void serve();
    // Ends the link at once, as a pulled cable would.
    void drop();
    bool send(const ADBMessage& message);

    size_t maxPayload() const { return maxPayload_; }
    DeviceContext& context() const { return context_; }
    void forgetStream(uint32_t localId);

private:
    bool readMessage(ADBMessage& message);
    void handOnIncoming();
    void carryOutgoing();
    void handle(ADBMessage& message);
    void handleConnect(const ADBMessage& message);
    void handleAuth(const ADBMessage& message);
    void handleOpen(const ADBMessage& message);
    void sendAuthToken();
    std::shared_ptr<DeviceStream> stream(uint32_t localId);
    void closeAllStreams();

    UniqueFd socket_;
    DeviceContext& context_;
    std::mutex writeMutex_;
    std::mutex streamsMutex_;
    std::map<uint32_t, std::shared_ptr<DeviceStream>> streams_;
    uint32_t nextLocalId_ = 1;
    std::atomic<bool> ended_{false};
    std::atomic<size_t> maxPayload_{maximumPayload};
    LinkLine incoming_;
    LinkLine outgoing_;
    // Set by the handshake, read by the reader.
    std::atomic<bool> online_{false};
    std::atomic<uint32_t> peerVersion_{0};
    // Both sides offered delayed acknowledgements: streams count bytes instead of writes.
    std::atomic<bool> delayedAcknowledgements_{false};
};

} // namespace devicesim
