/*
 * Serves adb's file sync protocol (stat, list, push and pull) against the simulated device
 * storage. SyncSession reads eight-byte requests, an id and a length, followed by that many bytes
 * of path, and answers with messages in the same id-and-length layout. take() buffers input in
 * input_. Replies collect in output_ until they reach the stream's maximum payload, or until run()
 * flushes them before reading the next request. Push and pull run their own message loops inside a
 * request. The v2 send and receive requests, with compression flags, are served only when the
 * device identity reports support for them.
 */
#include "services/SyncService.h"

#include "DeviceContext.h"
#include "DeviceIdentity.h"
#include "sandbox/DeviceStorage.h"
#include "services/SyncCompression.h"
#include "transport/ByteOrder.h"
#include "transport/DeviceStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace devicesim {

namespace {

// Packs the four characters little-endian, so the value equals readLittleEndian32 of those same
// four bytes as they arrive on the wire.
constexpr uint32_t syncId(const char (&name)[5]) {
    return static_cast<uint32_t>(name[0]) | static_cast<uint32_t>(name[1]) << 8 |
           static_cast<uint32_t>(name[2]) << 16 | static_cast<uint32_t>(name[3]) << 24;
}

constexpr uint32_t statV1Id = syncId("STAT");
constexpr uint32_t statV2Id = syncId("STA2");
constexpr uint32_t linkStatV2Id = syncId("LST2");
constexpr uint32_t listV1Id = syncId("LIST");
constexpr uint32_t listV2Id = syncId("LIS2");
constexpr uint32_t entryV1Id = syncId("DENT");
constexpr uint32_t entryV2Id = syncId("DNT2");
constexpr uint32_t sendId = syncId("SEND");
constexpr uint32_t sendV2Id = syncId("SND2");
constexpr uint32_t receiveId = syncId("RECV");
constexpr uint32_t receiveV2Id = syncId("RCV2");
constexpr uint32_t dataId = syncId("DATA");
constexpr uint32_t doneId = syncId("DONE");
constexpr uint32_t okayId = syncId("OKAY");
constexpr uint32_t failId = syncId("FAIL");
constexpr uint32_t quitId = syncId("QUIT");

// A longer path gets FAIL and ends the session.
constexpr uint32_t maximumPathLength = 1024;
// The largest DATA payload accepted on push and sent on pull.
constexpr size_t maximumDataChunk = 64 * 1024;
constexpr size_t requestSize = 8;
// SND2 is followed by its id, the mode and the flags; RCV2 by its id and the flags.
constexpr size_t sendV2SetupSize = 12;
constexpr size_t receiveV2SetupSize = 8;

constexpr uint32_t flagBrotli = 1;
constexpr uint32_t flagLZ4 = 2;
constexpr uint32_t flagZstd = 4;
constexpr uint32_t flagDryRun = 0x80000000u;

struct TransferFlags {
    SyncCompression compression = SyncCompression::none;
    bool dryRun = false;
    std::string error; // set for flags adbd refuses
};

TransferFlags transferFlags(uint32_t flags, bool dryRunAllowed) {
    TransferFlags parsed;
    const uint32_t compressionFlags = flags & (flagBrotli | flagLZ4 | flagZstd);
    // x & (x - 1) clears the lowest set bit, so it is nonzero only when two or more compression
    // bits are set. For example, flags 3 gives 3 & 2 = 2 and is refused, while flags 4 gives 4 & 3
    // = 0.
    if ((compressionFlags & (compressionFlags - 1)) != 0) {
        parsed.error = "multiple compression flags received: " + std::to_string(flags);
        return parsed;
    }
    parsed.compression = compressionFlags == flagBrotli ? SyncCompression::brotli
                         : compressionFlags == flagLZ4  ? SyncCompression::lz4
                         : compressionFlags == flagZstd ? SyncCompression::zstd
                                                        : SyncCompression::none;
    // The dry-run bit counts only for pushes; for a pull, it falls into the unknown flags below.
    parsed.dryRun = dryRunAllowed && (flags & flagDryRun) != 0;
    // Every bit other than the chosen compression flag, and the dry-run bit for pushes, is
    // refused. For example, flags 0x10 gives "unknown flags: 16".
    const uint32_t unknown = flags & ~compressionFlags & ~(dryRunAllowed ? flagDryRun : 0);
    if (unknown != 0) {
        parsed.error = "unknown flags: " + std::to_string(unknown);
    }
    return parsed;
}

// A failed status still sends its error followed by a full record with every field zero, so each
// reply has the same 72-byte size including the id.
void appendStatusV2(std::string& out, const FileStatus& status) {
    const struct stat& info = status.info;
    const bool ok = status.error == 0;
    appendLittleEndian32(out, static_cast<uint32_t>(status.error));
    appendLittleEndian64(out, ok ? info.st_dev : 0);
    appendLittleEndian64(out, ok ? info.st_ino : 0);
    appendLittleEndian32(out, ok ? info.st_mode : 0);
    appendLittleEndian32(out, ok ? static_cast<uint32_t>(info.st_nlink) : 0);
    appendLittleEndian32(out, ok ? info.st_uid : 0);
    appendLittleEndian32(out, ok ? info.st_gid : 0);
    appendLittleEndian64(out, ok ? static_cast<uint64_t>(info.st_size) : 0);
    appendLittleEndian64(out, ok ? static_cast<uint64_t>(info.st_atime) : 0);
    appendLittleEndian64(out, ok ? static_cast<uint64_t>(info.st_mtime) : 0);
    appendLittleEndian64(out, ok ? static_cast<uint64_t>(info.st_ctime) : 0);
}

// The 32-bit fields of the first protocol version: sizes and times are cut to their low bits.
void appendStatusV1(std::string& out, const FileStatus& status) {
    const bool ok = status.error == 0;
    appendLittleEndian32(out, ok ? status.info.st_mode : 0);
    appendLittleEndian32(out, ok ? static_cast<uint32_t>(status.info.st_size) : 0);
    appendLittleEndian32(out, ok ? static_cast<uint32_t>(status.info.st_mtime) : 0);
}

class SyncSession {
public:
    explicit SyncSession(DeviceStream& stream)
        : stream_(stream), storage_(stream.context().storage),
          version2_(stream.context().identity.hasSendReceiveV2()) {}

    void run() {
        // Each round first writes the replies gathered so far, so the host sees its answers before
        // the session blocks for more input. A closed stream or a failed write ends the loop.
        while (flush()) {
            const auto request = take(requestSize);
            if (!request) {
                return;
            }
            const uint32_t id = readLittleEndian32(request->data());
            const uint32_t length = readLittleEndian32(request->data() + 4);
            // QUIT ends the session after the queued replies are sent; its length field is
            // ignored.
            if (id == quitId) {
                flush();
                return;
            }
            if (length > maximumPathLength) {
                fail("path too long");
                flush();
                return;
            }
            const auto path = take(length);
            if (!path || !handle(id, *path)) {
                flush();
                return;
            }
        }
    }

private:
    // False ends the session.
    bool handle(uint32_t id, const std::string& path) {
        switch (id) {
        case statV1Id:
            statV1(path);
            return true;
        case statV2Id:
        case linkStatV2Id:
            statV2(id, path);
            return true;
        case listV1Id:
        case listV2Id:
            list(id == listV2Id, path);
            return true;
        case sendId:
            return sendV1(path);
        case receiveId:
            receive(path, SyncCompression::none);
            return true;
        case sendV2Id:
        case receiveV2Id:
            if (version2_) {
                return id == sendV2Id ? sendV2(path) : receiveV2(path);
            }
            fail("unknown sync request");
            return false;
        default:
            fail("unknown sync request");
            return false;
        }
    }

    void statV1(const std::string& path) {
        std::string reply;
        appendLittleEndian32(reply, statV1Id);
        appendStatusV1(reply, storage_.status(path, false));
        queue(reply);
    }

    void statV2(uint32_t id, const std::string& path) {
        std::string reply;
        appendLittleEndian32(reply, id);
        appendStatusV2(reply, storage_.status(path, id == statV2Id));
        queue(reply);
    }

    void list(bool version2, const std::string& path) {
        int error = 0;
        // A listing that fails still ends with the DONE marker. In v2, entries whose status failed
        // are sent with their error; v1 has no error field, so those entries are skipped.
        for (const auto& entry : storage_.list(path, error)) {
            std::string reply;
            if (version2) {
                appendLittleEndian32(reply, entryV2Id);
                appendStatusV2(reply, entry.status);
            } else {
                if (entry.status.error != 0) {
                    continue;
                }
                appendLittleEndian32(reply, entryV1Id);
                appendStatusV1(reply, entry.status);
            }
            appendLittleEndian32(reply, static_cast<uint32_t>(entry.name.size()));
            reply += entry.name;
            queue(reply);
        }
        // The end marker has the size of an entry, all fields zero.
        std::string done;
        appendLittleEndian32(done, doneId);
        // A v2 entry is 4 id + 68 status + 4 name length = 76 bytes, and a v1 entry is 4 + 12 + 4
        // = 20. The id is already written, and the rest is zero-filled.
        done.resize(version2 ? 76 : 20, '\0');
        queue(done);
    }

    // "path,mode", then DATA chunks and DONE carrying the modification time.
    bool sendV1(const std::string& request) {
        // rfind takes the last comma, so a path containing commas stays whole: "a,b.txt,33188"
        // gives the path "a,b.txt" and the mode 33188.
        const size_t comma = request.rfind(',');
        if (comma == std::string::npos) {
            fail("missing file mode");
            return false;
        }
        // There is no check on where the number ends, so text that is not a number yields mode 0.
        const mode_t mode =
            static_cast<mode_t>(std::strtoul(request.c_str() + comma + 1, nullptr, 10));
        return send(request.substr(0, comma), mode, {});
    }

    // The path alone; the mode and the flags follow in a message of their own.
    bool sendV2(const std::string& path) {
        // The setup message holds the id, then the mode at offset 4 and the flags at offset 8.
        const auto setup = take(sendV2SetupSize);
        if (!setup) {
            return false;
        }
        const auto flags = transferFlags(readLittleEndian32(setup->data() + 8), true);
        if (!flags.error.empty()) {
            fail(flags.error);
            return false;
        }
        return send(path, static_cast<mode_t>(readLittleEndian32(setup->data() + 4)), flags);
    }

    bool receiveV2(const std::string& path) {
        const auto setup = take(receiveV2SetupSize);
        if (!setup) {
            return false;
        }
        const auto flags = transferFlags(readLittleEndian32(setup->data() + 4), false);
        if (!flags.error.empty()) {
            fail(flags.error);
            return false;
        }
        receive(path, flags.compression);
        return true;
    }

    // DATA chunks of the (possibly compressed) file, then DONE carrying the modification time.
    // A dry run reads and decodes everything and writes nothing.
    bool send(const std::string& path, mode_t mode, const TransferFlags& flags) {
        // A push whose mode marks a symbolic link carries the link target as its data.
        if (S_ISLNK(mode)) {
            return sendSymbolicLink(path, flags.dryRun);
        }
        int error = 0;
        CreatedFile created;
        // A dry run creates no file, so created stays empty and discard leaves it alone.
        if (!flags.dryRun) {
            created = storage_.createFile(path, mode, error);
        }
        // A creation failure does not stop the transfer. The data is still read up to DONE, and
        // the failure is reported then.
        std::string failure =
            error != 0 ? std::string("couldn't create file: ") + std::strerror(error) : "";
        const auto decoder = SyncDecoder::create(flags.compression);
        // The decoder delivers decoded pieces through this sink. A failed write records its own
        // message, which the check below keeps instead of "decompress failed".
        const auto write = [&](std::string_view data) {
            if (flags.dryRun || writeAll(created.file.get(), data.data(), data.size())) {
                return true;
            }
            failure = std::string("write failed: ") + std::strerror(errno);
            return false;
        };
        // The data keeps coming whatever happened to the file; read it to the end and answer then.
        for (;;) {
            const auto header = take(requestSize);
            if (!header) {
                discard(created);
                return false;
            }
            const uint32_t id = readLittleEndian32(header->data());
            const uint32_t length = readLittleEndian32(header->data() + 4);
            if (id == doneId) {
                // DONE's length field carries the modification time. A compressed stream that has
                // not reached its end counts as a failure.
                if (failure.empty() && !decoder->complete()) {
                    failure = "decompress failed";
                }
                return finishFile(created, failure, flags.dryRun, static_cast<time_t>(length));
            }
            // An unexpected id or an oversize chunk removes the partial file, sends FAIL and ends
            // the session.
            if (id != dataId || length > maximumDataChunk) {
                discard(created);
                fail("invalid data message");
                return false;
            }
            const auto data = take(length);
            if (!data) {
                discard(created);
                return false;
            }
            // Once failure is set, later chunks are read but no longer decoded. The second
            // failure.empty() keeps a write error set by the sink from being replaced.
            if (failure.empty() && !decoder->decode(*data, write) && failure.empty()) {
                failure = "decompress failed";
            }
        }
    }

    bool finishFile(CreatedFile& created, const std::string& failure, bool dryRun,
                    time_t modificationTime) {
        // All of the push's messages were read, so the session continues with the next request
        // even after FAIL.
        if (!failure.empty()) {
            discard(created);
            fail(failure);
            return true;
        }
        if (dryRun) {
            okay();
            return true;
        }
        // Access and modification times are both set to the pushed time.
        const timespec times[2] = {{modificationTime, 0}, {modificationTime, 0}};
        ::futimens(created.file.get(), times);
        // The descriptor is released and closed here so that an error from close becomes FAIL;
        // discard then only unlinks the name.
        if (::close(created.file.release()) != 0) {
            const std::string message = std::string("write failed: ") + std::strerror(errno);
            discard(created);
            fail(message);
            return true;
        }
        okay();
        return true;
    }

    bool sendSymbolicLink(const std::string& path, bool dryRun) {
        std::string target;
        for (;;) {
            const auto header = take(requestSize);
            if (!header) {
                return false;
            }
            const uint32_t id = readLittleEndian32(header->data());
            const uint32_t length = readLittleEndian32(header->data() + 4);
            if (id == doneId) {
                // The target gathered from all DATA chunks is passed along with DONE's length
                // field.
                const int error = dryRun ? 0 : storage_.createSymbolicLink(path, target, length);
                if (error != 0) {
                    fail(std::string("couldn't create symlink: ") + std::strerror(error));
                } else {
                    okay();
                }
                return true;
            }
            // A message other than DATA, or an oversize chunk, fails the link without reading its
            // payload, and the session ends.
            const auto data =
                id == dataId && length <= maximumDataChunk ? take(length) : std::nullopt;
            if (!data) {
                fail("invalid data message");
                return false;
            }
            target += *data;
        }
    }

    // A failed push leaves nothing half-written behind.
    void discard(CreatedFile& created) {
        // Only a file that was actually created has a folder and name to remove. Its descriptor is
        // closed before the unlink.
        if (!created.folder.valid() || created.name.empty()) {
            return;
        }
        created.file.reset();
        ::unlinkat(created.folder.get(), created.name.c_str(), 0);
    }

    void receive(const std::string& path, SyncCompression compression) {
        int error = 0;
        UniqueFd file = storage_.openForReading(path, error);
        if (!file.valid()) {
            fail(std::strerror(error));
            return;
        }
        const auto encoder = SyncEncoder::create(compression);
        std::string chunk(maximumDataChunk, '\0');
        std::string encoded;
        // Reads until read returns 0. That final empty read passes last to the encoder so that it
        // can finish the stream, and the closing bytes go out like any others.
        for (bool last = false; !last;) {
            const ssize_t n = ::read(file.get(), chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                fail(std::strerror(errno));
                return;
            }
            last = n == 0;
            if (!encoder->encode(std::string_view(chunk.data(), static_cast<size_t>(n)), last,
                                 encoded)) {
                fail("compress failed");
                return;
            }
            // adb takes no DATA message larger than its own chunks.
            for (size_t offset = 0; offset < encoded.size(); offset += maximumDataChunk) {
                // Encoded output can exceed one chunk; for example, 150 KiB goes out as messages
                // of 64, 64 and 22 KiB.
                const size_t size = std::min(maximumDataChunk, encoded.size() - offset);
                std::string message;
                appendLittleEndian32(message, dataId);
                appendLittleEndian32(message, static_cast<uint32_t>(size));
                message.append(encoded, offset, size);
                // queue fails only when a flush to the stream fails. The pull then stops without
                // sending DONE.
                if (!queue(message)) {
                    return;
                }
            }
        }
        std::string done;
        appendLittleEndian32(done, doneId);
        // DONE's length field is zero for a pull.
        appendLittleEndian32(done, 0);
        queue(done);
    }

    void okay() {
        std::string reply;
        appendLittleEndian32(reply, okayId);
        appendLittleEndian32(reply, 0);
        queue(reply);
    }

    void fail(const std::string& message) {
        std::string reply;
        appendLittleEndian32(reply, failId);
        appendLittleEndian32(reply, static_cast<uint32_t>(message.size()));
        reply += message;
        queue(reply);
    }

    // Replies are gathered into writes as large as the connection allows.
    bool queue(const std::string& bytes) {
        output_ += bytes;
        // Writes once the buffer reaches the stream's maximum payload; until then, replies wait
        // for the flush at the top of run().
        return output_.size() < stream_.maxPayload() || flush();
    }

    bool flush() {
        if (output_.empty()) {
            // With nothing to send, it only reports whether the stream is still open, so run()
            // stops once the host has gone.
            return !stream_.closed();
        }
        const bool written = stream_.write(output_);
        output_.clear();
        return written;
    }

    std::optional<std::string> take(size_t size) {
        // Consumed bytes are dropped only when more input is needed. For example, with 10 bytes
        // buffered and 8 consumed, take(4) erases those 8, keeps 2 and appends the next read.
        while (input_.size() - consumed_ < size) {
            auto more = stream_.read();
            if (!more) {
                // A closed stream returns nullopt, which ends whichever loop asked for the bytes.
                return std::nullopt;
            }
            input_.erase(0, consumed_);
            consumed_ = 0;
            input_ += *more;
        }
        std::string piece = input_.substr(consumed_, size);
        consumed_ += size;
        return piece;
    }

    DeviceStream& stream_;
    const DeviceStorage& storage_;
    // Read once from the device identity when the session starts.
    const bool version2_;
    std::string input_;
    size_t consumed_ = 0;
    std::string output_;
};

} // namespace

void runSyncService(DeviceStream& stream) {
    // The session runs to completion on the calling thread.
    SyncSession(stream).run();
}

} // namespace devicesim
