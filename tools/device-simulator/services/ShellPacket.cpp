/*
 * Frames shell v2 data as an id byte, a four-byte little-endian length and the data, and splits a
 * host byte stream back into such packets, keeping any partial packet buffered until the rest of
 * it arrives.
 */
#include "services/ShellPacket.h"

#include "transport/ByteOrder.h"

namespace devicesim {

namespace {
constexpr size_t headerSize = 5;
}

std::string encodeShellPacket(ShellPacketId id, std::string_view data) {
    std::string packet;
    packet.reserve(headerSize + data.size());
    packet.push_back(static_cast<char>(id));
    appendLittleEndian32(packet, static_cast<uint32_t>(data.size()));
    packet += data;
    return packet;
}

std::optional<ShellPacket> ShellPacketReader::next() {
    if (buffer_.size() < headerSize) {
        return std::nullopt;
    }
    // The length follows the id byte, and a packet is returned only once all of its data is
    // buffered. For example, a 3-byte payload needs 5 + 3 = 8 bytes before next() yields it.
    const size_t length = readLittleEndian32(buffer_.data() + 1);
    if (buffer_.size() < headerSize + length) {
        return std::nullopt;
    }
    ShellPacket packet{static_cast<ShellPacketId>(buffer_[0]), buffer_.substr(headerSize, length)};
    buffer_.erase(0, headerSize + length);
    return packet;
}

} // namespace devicesim
