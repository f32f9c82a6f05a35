// One stream of a connection: the host's OPEN on one side, a service of the phone on the other.
// As between adbd and its services, the service writes into a buffer of a socket's size and goes
// on; a sender of the stream's own forwards what has gathered in writes as large as the host
// takes, one at a time until the host's OKAY, or, with delayed acknowledgements, as long as the
// host's window of bytes lasts. The phone acknowledges each host write once its service has taken
// the data, which throttles a fast sender. A pending drop cuts the data at its exact byte, in
// either direction.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace devicesim {

class DeviceConnection;
struct DeviceContext;

class DeviceStream : public std::enable_shared_from_this<DeviceStream> {
public:
    // `window`: with delayed acknowledgements, the bytes the host lets the phone send at first.
    DeviceStream(std::shared_ptr<DeviceConnection> connection, uint32_t localId, uint32_t remoteId,
                 std::optional<int64_t> window);

    uint32_t localId() const { return localId_; }
    size_t maxPayload() const;
    DeviceContext& context() const;

    // The next data the host wrote; nothing once the stream is closed and drained.
    std::optional<std::string> read();
    // Waits only while the buffer towards the host is full; false once the stream is closed (by
    // either side or with its connection).
    bool write(std::string_view data);
    // Closes the phone's side: what was written is sent first, then the host is told.
    void close();
    bool closed() const;

    // Called by the connection's reader.
    void deliver(std::string payload);
    // The host's OKAY: a count of bytes with delayed acknowledgements, else nothing.
    void acknowledge(std::optional<int32_t> bytes);
    void closeByRemote();
    // The link broke: nothing more passes, and host data the service has not taken is lost.
    void cut();

private:
    void sendOutgoing();
    bool mayWrite() const; // with mutex_ held
    void sendClose();

    std::shared_ptr<DeviceConnection> connection_;
    const uint32_t localId_;
    const uint32_t remoteId_;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> incoming_;
    std::string outgoing_;
    bool senderStarted_ = false;
    bool writable_ = true; // the host's OPEN counts as its first OKAY
    std::optional<int64_t> window_;
    bool closing_ = false; // the service is done; the sender ends once the buffer is empty
    bool closed_ = false;
};

} // namespace devicesim
