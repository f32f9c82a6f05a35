/*
 * Serves adb's file sync protocol on one stream, where each request is an 8-byte header of a
 * little-endian four-letter id and a length, followed by that many bytes of path. SyncSession
 * reads through an input buffer with take and answers stat, list, push (SEND) and pull (RECV)
 * requests from DeviceStorage. Replies gather in an output buffer that queue flushes once it
 * reaches the stream's largest payload. A QUIT, a read that ends, broken framing or an unknown
 * request ends the session; file errors are answered with FAIL and the session goes on.
 */
#include "SyncService.h"

#include "ByteOrder.h"
#include "DeviceContext.h"
#include "DeviceStorage.h"
#include "DeviceStream.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unistd.h>

namespace devicesim {

namespace {

// Packs the four letters with the first in the low byte, so an id read little-endian from the wire
// equals the constant built from the same letters in order.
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
constexpr uint32_t receiveId = syncId("RECV");
constexpr uint32_t dataId = syncId("DATA");
constexpr uint32_t doneId = syncId("DONE");
constexpr uint32_t okayId = syncId("OKAY");
constexpr uint32_t failId = syncId("FAIL");
constexpr uint32_t quitId = syncId("QUIT");

// Limits on what a peer can make the session buffer: a path of at most 1024 bytes and a data chunk
// of at most 64 KiB; every header is 8 bytes.
constexpr uint32_t maximumPathLength = 1024;
constexpr size_t maximumDataChunk = 64 * 1024;
constexpr size_t requestSize = 8;

// Fields follow the version 2 stat layout in order; when the status carries an error, only the
// error code is real and every other field is sent as zero.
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
        : stream_(stream), storage_(stream.context().storage) {}

    void run() {
        // flush first sends any replies left from the previous request; it is false when a write
        // fails or, with nothing pending, when the stream is closed.
        while (flush()) {
            const auto request = take(requestSize);
            if (!request) {
                return;
            }
            const uint32_t id = readLittleEndian32(request->data());
            const uint32_t length = readLittleEndian32(request->data() + 4);
            if (id == quitId) {
                flush();
                return;
            }
            // Checked before reading the path, so a huge length cannot make take buffer an
            // unbounded amount.
            if (length > maximumPathLength) {
                fail("path too long");
                flush();
                return;
            }
            const auto path = take(length);
            // A failed read, or a request that handle rejects, ends the session after sending what
            // is pending, including any FAIL.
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
            // The id is echoed in the reply; the storage flag is true only for STA2, so LST2 and
            // STAT ask with it false.
            statV2(id, path);
            return true;
        case listV1Id:
        case listV2Id:
            list(id == listV2Id, path);
            return true;
        case sendId:
            return send(path);
        case receiveId:
            receive(path);
            return true;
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
        for (const auto& entry : storage_.list(path, error)) {
            std::string reply;
            if (version2) {
                appendLittleEndian32(reply, entryV2Id);
                appendStatusV2(reply, entry.status);
            } else {
                // Version 1 entries have no error field, so an entry that could not be stat'ed is
                // left out rather than sent with zeros.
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
        // Entry sizes without the name: version 2 is id 4 + error 4 + dev 8 + ino 8 + mode, nlink,
        // uid, gid 4 each + size and three times 8 each + name length 4 = 76; version 1 is id,
        // mode, size, time and name length at 4 each = 20.
        done.resize(version2 ? 76 : 20, '\0');
        queue(done);
    }

    // "path,mode", then DATA chunks and DONE carrying the modification time.
    bool send(const std::string& request) {
        // The last comma splits path from mode, so a path containing commas survives:
        // "a,b.txt,33188" gives path "a,b.txt" and mode 33188, read as decimal.
        const size_t comma = request.rfind(',');
        if (comma == std::string::npos) {
            fail("missing file mode");
            return false;
        }
        const std::string path = request.substr(0, comma);
        const mode_t mode =
            static_cast<mode_t>(std::strtoul(request.c_str() + comma + 1, nullptr, 10));
        // A symbolic link's data is its target text, so it is gathered in memory instead of being
        // written to a file.
        if (S_ISLNK(mode)) {
            return sendSymbolicLink(path);
        }
        int error = 0;
        CreatedFile created = storage_.createFile(path, mode, error);
        // A create error is held back rather than answered at once: the peer streams the data
        // regardless, and replying early would leave its DATA messages to be read as new requests.
        std::string failure =
            error != 0 ? std::string("couldn't create file: ") + std::strerror(error) : "";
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
                // The length field of DONE carries the modification time in seconds, not a byte
                // count.
                return finishFile(created, failure, static_cast<time_t>(length));
            }
            // A bad header means the framing is lost, so the session ends instead of going on.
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
            // After the first write error, later chunks are still read but not written, which
            // keeps the stream in step until DONE.
            if (failure.empty() && !writeAll(created.file.get(), data->data(), data->size())) {
                failure = std::string("write failed: ") + std::strerror(errno);
            }
        }
    }

    bool finishFile(CreatedFile& created, const std::string& failure, time_t modificationTime) {
        // Returning true keeps the session alive: the whole push was consumed, so the next header
        // is a fresh request.
        if (!failure.empty()) {
            discard(created);
            fail(failure);
            return true;
        }
        const timespec times[2] = {{modificationTime, 0}, {modificationTime, 0}};
        ::futimens(created.file.get(), times);
        // release hands the descriptor to close, so the check sees close's own result, where
        // delayed write errors can show up, and the UniqueFd does not close it again.
        if (::close(created.file.release()) != 0) {
            const std::string message = std::string("write failed: ") + std::strerror(errno);
            discard(created);
            fail(message);
            return true;
        }
        std::string reply;
        appendLittleEndian32(reply, okayId);
        appendLittleEndian32(reply, 0);
        queue(reply);
        return true;
    }

    bool sendSymbolicLink(const std::string& path) {
        std::string target;
        for (;;) {
            const auto header = take(requestSize);
            if (!header) {
                return false;
            }
            const uint32_t id = readLittleEndian32(header->data());
            const uint32_t length = readLittleEndian32(header->data() + 4);
            if (id == doneId) {
                // The DONE length is passed to createSymbolicLink together with the gathered
                // target.
                const int error = storage_.createSymbolicLink(path, target, length);
                if (error != 0) {
                    fail(std::string("couldn't create symlink: ") + std::strerror(error));
                } else {
                    std::string reply;
                    appendLittleEndian32(reply, okayId);
                    appendLittleEndian32(reply, 0);
                    queue(reply);
                }
                return true;
            }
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
        // Only a file the storage actually created, with a folder descriptor and a name, is
        // removed.
        if (!created.folder.valid() || created.name.empty()) {
            return;
        }
        // The file is closed before its name is unlinked from the folder.
        created.file.reset();
        ::unlinkat(created.folder.get(), created.name.c_str(), 0);
    }

    void receive(const std::string& path) {
        int error = 0;
        UniqueFd file = storage_.openForReading(path, error);
        if (!file.valid()) {
            fail(std::strerror(error));
            return;
        }
        // One buffer of the largest chunk size is reused; each read becomes one DATA message
        // holding exactly the bytes read.
        std::string chunk(maximumDataChunk, '\0');
        for (;;) {
            const ssize_t n = ::read(file.get(), chunk.data(), chunk.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                fail(std::strerror(errno));
                return;
            }
            if (n == 0) {
                break;
            }
            std::string message;
            appendLittleEndian32(message, dataId);
            appendLittleEndian32(message, static_cast<uint32_t>(n));
            message.append(chunk.data(), static_cast<size_t>(n));
            // A false queue means a write failed, so DONE is not sent.
            if (!queue(message)) {
                return;
            }
        }
        std::string done;
        appendLittleEndian32(done, doneId);
        appendLittleEndian32(done, 0);
        queue(done);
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
        // Small replies stay buffered until the buffer reaches the stream's maximum payload; then
        // flush writes everything and its result is returned.
        return output_.size() < stream_.maxPayload() || flush();
    }

    bool flush() {
        if (output_.empty()) {
            return !stream_.closed();
        }
        const bool written = stream_.write(output_);
        output_.clear();
        return written;
    }

    std::optional<std::string> take(size_t size) {
        // consumed_ marks how much of input_ has been handed out, and the buffer is compacted only
        // when more input is needed, so several small takes from one read copy nothing. For
        // example, with 12 bytes buffered and consumed_ 8, take(8) drops the 8 used bytes, appends
        // the next read and loops until 8 are available.
        while (input_.size() - consumed_ < size) {
            auto more = stream_.read();
            if (!more) {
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
    std::string input_;
    size_t consumed_ = 0;
    std::string output_;
};

} // namespace

// The session, with its buffers, lives only for this call and ends when run returns.
void runSyncService(DeviceStream& stream) {
    SyncSession(stream).run();
}

} // namespace devicesim
