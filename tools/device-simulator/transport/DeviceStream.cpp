/*
 * Carries one adb stream between the host and a service: the connection's reader thread delivers
 * WRTE payloads and OKAY acknowledgements, while the service reads and writes from its own thread.
 * Writes fill a buffer that a sender thread, started on the first write, drains in chunks bounded
 * by the fault state and the connection's payload limit. Each chunk needs the host's permission:
 * either one OKAY per WRTE, or enough bytes left in a window. close lets the sender finish the
 * buffer before the CLSE, while cut and closeByRemote end the stream at once; one mutex and
 * condition variable guard all of it.
 */
#include "transport/DeviceStream.h"

#include "DeviceContext.h"
#include "control/FaultState.h"
#include "posix/BackgroundThreads.h"
#include "transport/ADBMessage.h"
#include "transport/ByteOrder.h"
#include "transport/DeviceConnection.h"

#include <algorithm>

namespace devicesim {

namespace {
// A Unix socket's default buffer: what a service of adbd writes before it has to wait.
constexpr size_t serviceBufferSize = 212992;
} // namespace

DeviceStream::DeviceStream(std::shared_ptr<DeviceConnection> connection, uint32_t localId,
                           uint32_t remoteId, std::optional<int64_t> window)
    : connection_(std::move(connection)), localId_(localId), remoteId_(remoteId), window_(window) {}

size_t DeviceStream::maxPayload() const {
    return connection_->maxPayload();
}

DeviceContext& DeviceStream::context() const {
    return connection_->context();
}

// Blocks until a payload arrives or the stream closes; returns nullopt only when closed with
// nothing queued, so payloads the host sent before closing are still read.
std::optional<std::string> DeviceStream::read() {
    std::string payload;
    bool delayed = false;
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !incoming_.empty() || closed_; });
        if (incoming_.empty()) {
            return std::nullopt;
        }
        payload = std::move(incoming_.front());
        incoming_.pop_front();
        delayed = window_.has_value();
    }
    const size_t taken = payload.size();
    auto& faults = context().faults;
    // The fault state may let only part of the payload through; its wait ends early if the stream
    // closes.
    const auto passage = faults.pass(payload.size(), [this] { return closed(); });
    // Only the bytes before the cut reach the service, as from a cable pulled mid-write.
    payload.resize(passage.bytes);
    if (passage.dropAfterwards) {
        // Also when the host has closed the stream and the service drains what it sent before.
        cut();
        context().dropAllConnections();
    } else if (!closed()) {
        std::string acknowledged;
        if (delayed) {
            appendLittleEndian32(acknowledged, static_cast<uint32_t>(taken));
        }
        connection_->send({commandOkay, localId_, remoteId_, acknowledged});
    }
    return payload;
}

// Waits while the buffer holds serviceBufferSize bytes and copies at most the free room each
// round, so 300000 bytes into an empty buffer go in as 212992 and then the rest. Returns false
// once the stream is closed, possibly after part of the data was buffered.
bool DeviceStream::write(std::string_view data) {
    bool startSender = false;
    while (!data.empty()) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return outgoing_.size() < serviceBufferSize || closed_; });
            if (closed_) {
                return false;
            }
            const size_t room = serviceBufferSize - outgoing_.size();
            outgoing_.append(data.substr(0, room));
            data.remove_prefix(std::min(room, data.size()));
            // Only the first write starts the sender thread, which holds a shared_ptr to the
            // stream.
            startSender = !senderStarted_;
            senderStarted_ = true;
        }
        changed_.notify_all();
        if (startSender) {
            context().threads.start([self = shared_from_this()] { self->sendOutgoing(); });
            startSender = false;
        }
    }
    return true;
}

bool DeviceStream::mayWrite() const {
    // With a window, writing needs a positive remainder; without one, each WRTE waits for one
    // OKAY.
    return window_ ? *window_ > 0 : writable_;
}

void DeviceStream::sendOutgoing() {
    auto& faults = context().faults;
    for (;;) {
        std::string piece;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] {
                // Wakes on close, on data it may send, or on a requested close with nothing left
                // to send.
                return closed_ || (!outgoing_.empty() && mayWrite()) ||
                       (closing_ && outgoing_.empty());
            });
            if (closed_) {
                return;
            }
            if (outgoing_.empty()) {
                break;
            }
            // For example, 10000 bytes buffered under a limit of 4096 go out as 4096, 4096 and
            // 1808.
            const size_t size = std::min(outgoing_.size(), faults.chunkLimit(maxPayload()));
            piece = outgoing_.substr(0, size);
            outgoing_.erase(0, size);
            // A window of 100 less a 4096-byte chunk leaves -3996, and nothing more is sent until
            // acknowledgements lift it above zero.
            if (window_) {
                *window_ -= static_cast<int64_t>(size);
            } else {
                writable_ = false;
            }
        }
        changed_.notify_all();
        // After a drop the fault state allows, only the bytes it let through are sent, and then
        // every connection is dropped.
        const auto passage = faults.pass(piece.size(), [this] { return closed(); });
        piece.resize(passage.bytes);
        if (!piece.empty() &&
            !connection_->send({commandWrite, localId_, remoteId_, std::move(piece)})) {
            cut();
            return;
        }
        if (passage.dropAfterwards) {
            context().dropAllConnections();
            return;
        }
    }
    // Reached only when closing was requested and the buffer is empty.
    sendClose();
}

void DeviceStream::close() {
    bool senderEnds = false;
    {
        std::lock_guard lock(mutex_);
        // A second close, or one after the stream has ended, does nothing.
        if (closed_ || closing_) {
            return;
        }
        closing_ = true;
        senderEnds = senderStarted_;
    }
    changed_.notify_all();
    // With no sender nothing is buffered, so the CLSE goes at once; otherwise the sender sends it
    // after the last chunk.
    if (!senderEnds) {
        sendClose();
    }
}

void DeviceStream::sendClose() {
    {
        std::lock_guard lock(mutex_);
        // Setting closed_ first ensures the CLSE is sent at most once.
        if (closed_) {
            return;
        }
        closed_ = true;
    }
    changed_.notify_all();
    connection_->send({commandClose, localId_, remoteId_, {}});
    connection_->forgetStream(localId_);
}

bool DeviceStream::closed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

void DeviceStream::deliver(std::string payload) {
    {
        std::lock_guard lock(mutex_);
        // Payloads for a closed stream are discarded.
        if (closed_) {
            return;
        }
        incoming_.push_back(std::move(payload));
    }
    changed_.notify_all();
}

void DeviceStream::acknowledge(std::optional<int32_t> bytes) {
    {
        std::lock_guard lock(mutex_);
        // An OKAY of the other kind than the stream's is ignored, as by adbd.
        if (window_.has_value() != bytes.has_value()) {
            return;
        }
        // A negative count shrinks the window.
        if (window_) {
            *window_ += *bytes;
        } else {
            writable_ = true;
        }
    }
    changed_.notify_all();
}

// Discards both directions and sends no CLSE.
void DeviceStream::cut() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        incoming_.clear();
        outgoing_.clear();
    }
    changed_.notify_all();
}

// Keeps what the host already sent, so read can still return it, discards unsent output and sends
// no CLSE.
void DeviceStream::closeByRemote() {
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        outgoing_.clear();
    }
    changed_.notify_all();
}

} // namespace devicesim
