#include "transport/DeviceConnection.h"

#include "DeviceContext.h"
#include "DeviceIdentity.h"
#include "control/FaultState.h"
#include "control/LinkState.h"
#include "posix/BackgroundThreads.h"
#include "services/DeviceServices.h"
#include "transport/ByteOrder.h"
#include "transport/DeviceStream.h"

#include <algorithm>
#include <random>
#include <string_view>
#include <sys/socket.h>
#include <thread>

namespace devicesim {

namespace {
// The host sends its CNXN and AUTH before it knows our limit; nothing legitimate is larger.
constexpr uint32_t minimumPeerPayload = 4096;
constexpr size_t authTokenSize = 20;
// What adbd lets the host send on a stream before the first acknowledgement.
constexpr uint32_t initialWindow = 32 * 1024 * 1024;

// "host::features=shell_v2,cmd,…": whether the host offers `feature`.
bool offers(std::string_view banner, std::string_view feature) {
    const size_t start = banner.find("features=");
    if (start == std::string_view::npos) {
        return false;
    }
    std::string_view list = banner.substr(start + 9);
    list = list.substr(0, list.find(';'));
    while (!list.empty()) {
        const size_t comma = list.find(',');
        if (list.substr(0, comma) == feature) {
            return true;
        }
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    }
    return false;
}
} // namespace

DeviceConnection::DeviceConnection(UniqueFd socket, DeviceContext& context)
    : socket_(std::move(socket)), context_(context) {}

void DeviceConnection::serve() {
    auto& threads = context_.threads;
    threads.start([self = shared_from_this()] { self->handOnIncoming(); });
    threads.start([self = shared_from_this()] { self->carryOutgoing(); });
    ADBMessage message;
    while (readMessage(message)) {
        if (!context_.faults.waitUntilAudible([this] { return ended_.load(); })) {
            break;
        }
        const auto link = context_.link.settings();
        if (!link && incoming_.idle()) {
            handle(message);
            continue;
        }
        // The host's next message waits until this one has crossed at the link's bandwidth.
        std::this_thread::sleep_until(
            incoming_.carry(std::move(message), link.value_or(LinkSettings{})));
    }
    drop();
    incoming_.stop();
    closeAllStreams();
}

void DeviceConnection::handOnIncoming() {
    while (auto message = incoming_.takeDue()) {
        if (!ended_) {
            handle(*message);
        }
        incoming_.handedOn();
    }
}

void DeviceConnection::carryOutgoing() {
    while (auto message = outgoing_.takeDue()) {
        const std::string bytes = encodeMessage(*message);
        bool written = false;
        {
            std::lock_guard lock(writeMutex_);
            written = writeAll(socket_.get(), bytes.data(), bytes.size());
        }
        outgoing_.handedOn();
        if (!written) {
            drop();
            outgoing_.stop();
        }
    }
    // Whatever was on the link when it was dropped has arrived.
    ::shutdown(socket_.get(), SHUT_RDWR);
}

void DeviceConnection::drop() {
    ended_ = true;
    // What is already on the link still arrives (a drop after a number of bytes lets exactly
    // those through); nothing new leaves, and nothing more is read.
    ::shutdown(socket_.get(), outgoing_.idle() ? SHUT_RDWR : SHUT_RD);
    outgoing_.finish();
    // At once, not when the reader notices: no byte may pass a cut.
    std::lock_guard lock(streamsMutex_);
    for (auto& [id, stream] : streams_) {
        stream->cut();
    }
}

bool DeviceConnection::send(const ADBMessage& message) {
    if (!context_.faults.waitUntilAudible([this] { return ended_.load(); })) {
        return false;
    }
    const auto link = context_.link.settings();
    LinkLine::Clock::time_point departed;
    {
        std::lock_guard lock(writeMutex_);
        if (ended_) {
            return false;
        }
        if (!link && outgoing_.idle()) {
            const std::string bytes = encodeMessage(message);
            if (!writeAll(socket_.get(), bytes.data(), bytes.size())) {
                drop();
                return false;
            }
            return true;
        }
        departed = outgoing_.carry(message, link.value_or(LinkSettings{}));
    }
    // The sender goes on once its bytes have left at the link's bandwidth.
    std::this_thread::sleep_until(departed);
    return !ended_;
}

void DeviceConnection::forgetStream(uint32_t localId) {
    std::lock_guard lock(streamsMutex_);
    streams_.erase(localId);
}

bool DeviceConnection::readMessage(ADBMessage& message) {
    char header[messageHeaderSize];
    if (!readExactly(socket_.get(), header, sizeof header)) {
        return false;
    }
    const MessageHeader decoded = decodeHeader(header);
    // A corrupt header means both sides have lost the message boundaries: end the link.
    if (decoded.magic != (decoded.command ^ 0xffffffffU) || !isKnownCommand(decoded.command) ||
        decoded.dataLength > maximumPayload) {
        return false;
    }
    message.command = decoded.command;
    message.arg0 = decoded.arg0;
    message.arg1 = decoded.arg1;
    message.payload.resize(decoded.dataLength);
    if (!readExactly(socket_.get(), message.payload.data(), message.payload.size())) {
        return false;
    }
    const bool checksummed = online_ && peerVersion_ < versionSkippingChecksum;
    return !checksummed || payloadChecksum(message.payload) == decoded.dataChecksum;
}

void DeviceConnection::handle(ADBMessage& message) {
    if (message.command == commandConnect) {
        handleConnect(message);
        return;
    }
    if (message.command == commandAuth) {
        handleAuth(message);
        return;
    }
    if (!online_) {
        return; // nothing but the handshake counts before it is complete
    }
    switch (message.command) {
    case commandOpen:
        handleOpen(message);
        break;
    case commandOkay:
        if (auto target = stream(message.arg1)) {
            // With delayed acknowledgements the payload is a count of bytes (which may be
            // negative); any other length is malformed and ignored, as by adbd.
            if (message.payload.size() == 4) {
                target->acknowledge(
                    static_cast<int32_t>(readLittleEndian32(message.payload.data())));
            } else if (message.payload.empty()) {
                target->acknowledge(std::nullopt);
            }
        }
        break;
    case commandWrite:
        if (auto target = stream(message.arg1)) {
            target->deliver(std::move(message.payload));
        }
        break;
    case commandClose:
        if (auto target = stream(message.arg1)) {
            target->closeByRemote();
            forgetStream(message.arg1);
        }
        break;
    default:
        break;
    }
}

void DeviceConnection::handleConnect(const ADBMessage& message) {
    if (message.arg1 < minimumPeerPayload) {
        drop();
        return;
    }
    peerVersion_ = message.arg0;
    maxPayload_ = std::min<size_t>(message.arg1, maximumPayload);
    delayedAcknowledgements_ =
        context_.identity.hasDelayedAcknowledgements() && offers(message.payload, "delayed_ack");
    if (context_.faults.authorisationRefused()) {
        sendAuthToken();
        return;
    }
    online_ = true;
    send({commandConnect, protocolVersion, maximumPayload, context_.identity.connectionBanner()});
}

void DeviceConnection::handleAuth(const ADBMessage& message) {
    // A refusing phone rejects every signature with a fresh token and never confirms a
    // public key, so the host keeps it listed as unauthorized.
    if (!online_ && message.arg0 == authSignature) {
        sendAuthToken();
    }
}

void DeviceConnection::sendAuthToken() {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::string token(authTokenSize, '\0');
    std::generate(token.begin(), token.end(), [] { return static_cast<char>(random() & 0xff); });
    send({commandAuth, authToken, 0, token});
}

void DeviceConnection::handleOpen(const ADBMessage& message) {
    const uint32_t remoteId = message.arg0;
    if (remoteId == 0) {
        return;
    }
    std::string destination = message.payload;
    while (!destination.empty() && destination.back() == '\0') {
        destination.pop_back();
    }
    const auto request = parseServiceRequest(destination, context_.identity.hasShellProtocol());
    // With delayed acknowledgements the host's OPEN carries the bytes it lets the phone send,
    // and only then.
    const bool delayed = delayedAcknowledgements_;
    if (!request || delayed != (message.arg1 != 0)) {
        send({commandClose, 0, remoteId, {}});
        return;
    }
    std::shared_ptr<DeviceStream> opened;
    {
        std::lock_guard lock(streamsMutex_);
        const uint32_t localId = nextLocalId_++;
        opened = std::make_shared<DeviceStream>(shared_from_this(), localId, remoteId,
                                                delayed ? std::optional<int64_t>(message.arg1)
                                                        : std::nullopt);
        streams_[localId] = opened;
    }
    std::string window;
    if (delayed) {
        appendLittleEndian32(window, initialWindow);
    }
    send({commandOkay, opened->localId(), remoteId, window});
    startService(*request, opened);
}

std::shared_ptr<DeviceStream> DeviceConnection::stream(uint32_t localId) {
    std::lock_guard lock(streamsMutex_);
    const auto found = streams_.find(localId);
    return found == streams_.end() ? nullptr : found->second;
}

void DeviceConnection::closeAllStreams() {
    std::map<uint32_t, std::shared_ptr<DeviceStream>> streams;
    {
        std::lock_guard lock(streamsMutex_);
        streams.swap(streams_);
    }
    for (auto& [id, stream] : streams) {
        stream->closeByRemote();
    }
}

} // namespace devicesim
