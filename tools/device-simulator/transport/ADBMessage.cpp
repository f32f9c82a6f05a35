/*
 * Encodes adb transport messages as a 24-byte header followed by the payload, decodes a received
 * header's six fields in order, and tells whether a command is one of the six the simulator
 * handles. The header carries the payload length, the payload's byte sum and the command's
 * complement as a check.
 */
#include "transport/ADBMessage.h"

#include "transport/ByteOrder.h"

namespace devicesim {

// Each byte counts as unsigned, so a byte 0xff adds 255, not -1; the sum wraps modulo 2^32.
uint32_t payloadChecksum(std::string_view payload) {
    uint32_t sum = 0;
    for (char c : payload) {
        sum += static_cast<unsigned char>(c);
    }
    return sum;
}

std::string encodeMessage(const ADBMessage& message) {
    std::string bytes;
    bytes.reserve(messageHeaderSize + message.payload.size());
    appendLittleEndian32(bytes, message.command);
    appendLittleEndian32(bytes, message.arg0);
    appendLittleEndian32(bytes, message.arg1);
    appendLittleEndian32(bytes, static_cast<uint32_t>(message.payload.size()));
    appendLittleEndian32(bytes, payloadChecksum(message.payload));
    // The magic is the command with every bit flipped; readers compare the two to catch a corrupt
    // header.
    appendLittleEndian32(bytes, message.command ^ 0xffffffffU);
    bytes += message.payload;
    return bytes;
}

// Fields sit at offsets 0, 4, 8, 12, 16 and 20 in MessageHeader's order; the caller must supply 24
// readable bytes.
MessageHeader decodeHeader(const char* bytes) {
    return MessageHeader{readLittleEndian32(bytes),      readLittleEndian32(bytes + 4),
                         readLittleEndian32(bytes + 8),  readLittleEndian32(bytes + 12),
                         readLittleEndian32(bytes + 16), readLittleEndian32(bytes + 20)};
}

bool isKnownCommand(uint32_t command) {
    switch (command) {
    case commandConnect:
    case commandAuth:
    case commandOpen:
    case commandOkay:
    case commandClose:
    case commandWrite:
        return true;
    default:
        return false;
    }
}

} // namespace devicesim
