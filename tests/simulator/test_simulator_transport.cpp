// The transport as a host sees it, spoken directly to the simulator without adb: the handshake
// banner, the payload limit the host announces, one outstanding write per stream or windows of
// bytes with delayed acknowledgements, services that go on while the host has not acknowledged,
// refused authorisation, links that break the rules being closed, and a link's delay and
// bandwidth.
#include "DeviceSimulatorFixture.h"
#include "transport/ADBMessage.h"
#include "transport/ByteOrder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace devicesim;

namespace {

// The payload limit the test host announces in CNXN; every WRITE the phone sends must fit within
// it.
constexpr uint32_t hostMaximumPayload = 4096;

// The simulator alone, on a free port, over an empty storage folder.
class SimulatorProcess {
public:
    explicit SimulatorProcess(const QStringList& extraArguments = {}) {
        process_.start(DeviceSimulatorFixture::defaultSimulatorPath(),
                       QStringList{QStringLiteral("--root"), folder_.path(),
                                   QStringLiteral("--port"), QStringLiteral("0")} +
                           extraArguments);
        // Waits up to 10 s for the first output. The port must appear in that first chunk, because
        // only one read is made.
        process_.waitForReadyRead(10000);
        static const QRegularExpression listening(QStringLiteral("127\\.0\\.0\\.1:(\\d+)"));
        // If no address was printed, the capture is empty, the port becomes 0 and the link's
        // connect fails.
        port_ = static_cast<uint16_t>(
            listening.match(QString::fromUtf8(process_.readAllStandardOutput()))
                .captured(1)
                .toUInt());
    }
    // terminate asks the process to end, then the destructor waits up to 10 s for it.
    ~SimulatorProcess() {
        process_.terminate();
        process_.waitForFinished(10000);
    }
    uint16_t port() const { return port_; }
    QString root() const { return folder_.path(); }

private:
    // The temporary folder is removed when the object is destroyed, after the destructor body has
    // ended the simulator.
    QTemporaryDir folder_;
    QProcess process_;
    uint16_t port_ = 0;
};

// A raw transport connection playing the adb server's part.
class HostLink {
public:
    // Opens a TCP connection to the loopback address. Success is recorded, not asserted.
    explicit HostLink(uint16_t port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~HostLink() { ::close(fd_); }
    bool connected() const { return connected_; }

    void send(uint32_t command, uint32_t arg0, uint32_t arg1, const std::string& payload = {}) {
        sendRaw(encodeMessage({command, arg0, arg1, payload}));
    }
    // MSG_NOSIGNAL turns a write to a closed link into an error return instead of a SIGPIPE that
    // would end the test process.
    void sendRaw(const std::string& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    // Sends CNXN with the protocol version, the host's 4096-byte limit and the host's features. By
    // default only shell_v2 is offered, so delayed acknowledgements stay off unless a test asks
    // for them.
    void connect(const std::string& features = "shell_v2") {
        send(commandConnect, protocolVersion, hostMaximumPayload, "host::features=" + features);
    }

    // The next message within the time-out; nothing when none came or the link closed.
    std::optional<ADBMessage> receive(int timeoutMilliseconds = 5000) {
        // Reads the header, then exactly the payload length it announces. The magic must be the
        // command's complement and the checksum must match the payload.
        std::string header;
        if (!readExactly(header, messageHeaderSize, timeoutMilliseconds)) {
            return std::nullopt;
        }
        const MessageHeader decoded = decodeHeader(header.data());
        // EXPECT rather than ASSERT: a bad magic or checksum is recorded as a failure, but the
        // message is still returned.
        EXPECT_EQ(decoded.magic, decoded.command ^ 0xffffffffU);
        ADBMessage message{decoded.command, decoded.arg0, decoded.arg1, {}};
        if (!readExactly(message.payload, decoded.dataLength, timeoutMilliseconds)) {
            return std::nullopt;
        }
        EXPECT_EQ(decoded.dataChecksum, payloadChecksum(message.payload));
        return message;
    }

    // True when the phone closed the link.
    bool closedByPeer(int timeoutMilliseconds = 5000) {
        // Waits for the link to become readable. A peek that returns 0 bytes means an orderly
        // close; pending data, an error or a time-out all count as not closed.
        pollfd descriptor{fd_, POLLIN, 0};
        if (::poll(&descriptor, 1, timeoutMilliseconds) <= 0) {
            return false;
        }
        char byte;
        return ::recv(fd_, &byte, 1, MSG_PEEK) == 0;
    }

private:
    // Collects exactly size bytes over as many reads as it takes. Each wait gets the full time-out
    // again, so a slow trickle can take longer than one time-out in total.
    bool readExactly(std::string& out, size_t size, int timeoutMilliseconds) {
        out.clear();
        while (out.size() < size) {
            pollfd descriptor{fd_, POLLIN, 0};
            if (::poll(&descriptor, 1, timeoutMilliseconds) <= 0) {
                return false;
            }
            char buffer[65536];
            // Never reads past size, so the bytes of the next message stay in the socket for the
            // next call.
            const ssize_t n = ::recv(fd_, buffer, std::min(sizeof buffer, size - out.size()), 0);
            // 0 means the peer closed and a negative value means an error; either one ends the
            // read.
            if (n <= 0) {
                return false;
            }
            out.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    int fd_ = -1;
    bool connected_ = false;
};

// With model "Pixel 7", the banner shows the product and device names as "pixel_7", followed by
// the full feature list.
TEST(SimulatorTransportTest, handshakeAnswersWithTheBannerAndOurLimit) {
    SimulatorProcess simulator({QStringLiteral("--model"), QStringLiteral("Pixel 7")});
    HostLink host(simulator.port());
    ASSERT_TRUE(host.connected());
    // Anything before the host's CNXN is ignored, not answered.
    host.send(commandOpen, 1, 0, std::string("shell:true") + '\0');
    host.connect();
    const auto answer = host.receive();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->command, commandConnect);
    EXPECT_EQ(answer->arg0, protocolVersion);
    // arg1 is the phone's own limit, not the 4096 the host announced.
    EXPECT_EQ(answer->arg1, maximumPayload);
    EXPECT_EQ(answer->payload,
              "device::ro.product.name=pixel_7;ro.product.model=Pixel 7;ro.product.device=pixel_7;"
              "features=shell_v2,stat_v2,ls_v2,fixed_push_mkdir,fixed_push_symlink_timestamp,"
              "sendrecv_v2,sendrecv_v2_brotli,sendrecv_v2_lz4,sendrecv_v2_zstd,"
              "sendrecv_v2_dry_run_send,delayed_ack");
}

// Reads 50000 zero bytes from head. Every WRITE must fit in 4096 bytes, and the next may come only
// after the host's OKAY. 50000 bytes need at least 13 writes of 4096, and the final check uses the
// integer quotient 50000 / 4096 = 12.
TEST(SimulatorTransportTest, writesRespectTheHostLimitAndWaitForEachOkay) {
    SimulatorProcess simulator;
    HostLink host(simulator.port());
    host.connect();
    ASSERT_TRUE(host.receive());
    constexpr size_t total = 50000;
    // The service name travels as the OPEN payload and ends in a NUL byte.
    host.send(commandOpen, 7, 0, "exec:head -c " + std::to_string(total) + " /dev/zero" + '\0');
    const auto opened = host.receive();
    ASSERT_TRUE(opened);
    ASSERT_EQ(opened->command, commandOkay);
    EXPECT_EQ(opened->arg1, 7u);
    // The phone's id for the stream comes from arg0 of its OKAY; arg1 echoes the host's 7.
    const uint32_t deviceId = opened->arg0;

    size_t received = 0;
    int writes = 0;
    for (;;) {
        const auto message = host.receive();
        ASSERT_TRUE(message);
        if (message->command == commandClose) {
            EXPECT_EQ(message->arg1, 7u);
            break;
        }
        ASSERT_EQ(message->command, commandWrite);
        EXPECT_LE(message->payload.size(), hostMaximumPayload);
        received += message->payload.size();
        // Held back: while this write is unacknowledged the phone must send nothing more.
        if (++writes <= 3) {
            // For the first three writes, waits 300 ms to confirm that nothing else arrives before
            // the host acknowledges.
            EXPECT_FALSE(host.receive(300)) << "second write before the host's OKAY";
        }
        // OKAY carries the sender's id first, so the host's 7 goes in arg0 and the phone's id in
        // arg1.
        host.send(commandOkay, 7, deviceId);
    }
    EXPECT_EQ(received, total);
    EXPECT_GE(writes, static_cast<int>(total / hostMaximumPayload));
}

// Each 1000-byte host WRITE gets exactly one OKAY, with the ids swapped: the phone's own id in
// arg0 and the host's in arg1.
TEST(SimulatorTransportTest, hostWritesAreAcknowledgedOncePerWrite) {
    SimulatorProcess simulator;
    HostLink host(simulator.port());
    host.connect();
    ASSERT_TRUE(host.receive());
    host.send(commandOpen, 3, 0, std::string("exec:cat > /dev/null") + '\0');
    const auto opened = host.receive();
    ASSERT_TRUE(opened && opened->command == commandOkay);
    for (int i = 0; i < 3; ++i) {
        host.send(commandWrite, 3, opened->arg0, std::string(1000, 'x'));
        const auto acknowledged = host.receive();
        ASSERT_TRUE(acknowledged);
        EXPECT_EQ(acknowledged->command, commandOkay);
        EXPECT_EQ(acknowledged->arg0, opened->arg0);
        EXPECT_EQ(acknowledged->arg1, 3u);
    }
    host.send(commandClose, 3, opened->arg0);
}

// A service the phone does not offer is refused with CLOSE. arg0 is 0 because no stream was made
// on the phone, and arg1 is the host's 9.
TEST(SimulatorTransportTest, unknownServiceIsRefusedWithClose) {
    SimulatorProcess simulator;
    HostLink host(simulator.port());
    host.connect();
    ASSERT_TRUE(host.receive());
    host.send(commandOpen, 9, 0, std::string("framebuffer:") + '\0');
    const auto refused = host.receive();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->command, commandClose);
    EXPECT_EQ(refused->arg0, 0u);
    EXPECT_EQ(refused->arg1, 9u);
}

// With "--fault auth refuse", the phone answers CNXN with an AUTH token instead of its banner.
TEST(SimulatorTransportTest, refusingPhoneRejectsEverySignatureAndNeverConfirmsAKey) {
    SimulatorProcess simulator({QStringLiteral("--fault"), QStringLiteral("auth refuse")});
    HostLink host(simulator.port());
    host.connect();
    const auto first = host.receive();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->command, commandAuth);
    EXPECT_EQ(first->arg0, authToken);
    // The token is 20 bytes long.
    EXPECT_EQ(first->payload.size(), 20u);

    // Any signature is rejected, and the phone answers with a new token.
    host.send(commandAuth, authSignature, 0, std::string(256, 's'));
    const auto second = host.receive();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->command, commandAuth);
    EXPECT_EQ(second->arg0, authToken);
    EXPECT_NE(second->payload, first->payload) << "each token is fresh";

    // Offering a public key gets no answer within 500 ms.
    host.send(commandAuth, authPublicKey, 0, "QAAAAkey host@machine");
    EXPECT_FALSE(host.receive(500)) << "a refusing phone never lets the key in";
    // Nor does a stream open before authorisation.
    host.send(commandOpen, 1, 0, std::string("shell:true") + '\0');
    EXPECT_FALSE(host.receive(300));
}

// One simulator serves all three broken messages, each on a fresh link after a good handshake, so
// the phone must keep accepting connections after closing a broken one.
TEST(SimulatorTransportTest, brokenMessagesEndTheLink) {
    SimulatorProcess simulator;
    struct Breakage {
        const char* reason;
        std::string bytes;
    };
    std::string badMagic = encodeMessage({commandOkay, 1, 1, {}});
    // Byte 20 lies in the header's magic field, so flipping one bit there breaks the
    // command-complement rule.
    badMagic[20] ^= 0x01;
    // A command value the transport does not know, encoded like any other message.
    std::string unknownCommand = encodeMessage({0x12345678, 1, 1, {}});
    std::string oversized = encodeMessage({commandWrite, 1, 1, {}});
    const uint32_t tooLong = maximumPayload + 1;
    // Overwrites the 32-bit length field at offset 12 with one more than the phone's limit. No
    // payload follows, so only the announced length is wrong.
    oversized.replace(12, 4, std::string(reinterpret_cast<const char*>(&tooLong), 4));
    for (const auto& breakage :
         {Breakage{"magic does not match", badMagic}, Breakage{"unknown command", unknownCommand},
          Breakage{"payload above the limit", oversized}}) {
        HostLink host(simulator.port());
        host.connect();
        ASSERT_TRUE(host.receive());
        host.sendRaw(breakage.bytes);
        EXPECT_TRUE(host.closedByPeer()) << breakage.reason;
    }
}

// The 4-byte little-endian form of value, as it appears in an OKAY's payload.
std::string littleEndian32(uint32_t value) {
    std::string bytes;
    appendLittleEndian32(bytes, value);
    return bytes;
}

// A connected host that offers delayed acknowledgements and opens `service` with `window`.
struct DelayedStream {
    // The phone's id for the stream, taken from arg0 of its OKAY.
    uint32_t deviceId = 0;
    // The OKAY's payload, which is the window the phone grants the host.
    std::string firstOkay;
};

// Sends OPEN with the window in arg1 and the service ending in a NUL. Any answer other than OKAY,
// or no answer at all, gives nothing.
std::optional<DelayedStream> openWithWindow(HostLink& host, uint32_t hostId, uint32_t window,
                                            const std::string& service) {
    host.send(commandOpen, hostId, window, service + '\0');
    const auto opened = host.receive();
    if (!opened || opened->command != commandOkay) {
        return std::nullopt;
    }
    return DelayedStream{opened->arg0, opened->payload};
}

// The window is 20000 bytes, and the phone may keep sending without any OKAY until it is spent.
// With full 4096-byte writes that takes 5 writes, or 20480 bytes, which lies between 20000 and
// 24096.
TEST(SimulatorTransportTest, delayedAcknowledgementsLetTheWindowOfBytesFlow) {
    SimulatorProcess simulator;
    HostLink host(simulator.port());
    host.connect("shell_v2,delayed_ack");
    ASSERT_TRUE(host.receive());
    constexpr size_t total = 60000;
    constexpr uint32_t window = 20000;
    const auto stream =
        openWithWindow(host, 7, window, "exec:head -c " + std::to_string(total) + " /dev/zero");
    ASSERT_TRUE(stream);
    // The phone grants the host 32 MiB, as adbd does.
    EXPECT_EQ(stream->firstOkay, littleEndian32(32 * 1024 * 1024));

    // Several writes come without an acknowledgement, until the window is spent; the last may
    // overrun it by less than one write.
    size_t received = 0;
    // The loop ends when nothing arrives for 500 ms, which is when the phone has stopped for lack
    // of window.
    while (const auto message = host.receive(500)) {
        ASSERT_EQ(message->command, commandWrite);
        EXPECT_LE(message->payload.size(), hostMaximumPayload);
        received += message->payload.size();
    }
    EXPECT_GE(received, window);
    EXPECT_LT(received, window + hostMaximumPayload);

    // An acknowledgement without a count belongs to the other kind of stream and changes nothing.
    host.send(commandOkay, 7, stream->deviceId);
    // Nothing may arrive within 300 ms, showing that the window did not grow.
    EXPECT_FALSE(host.receive(300));

    // Acknowledging 60000 bytes reopens the window by more than the data that remains, so the rest
    // flows until CLOSE.
    host.send(commandOkay, 7, stream->deviceId, littleEndian32(total));
    for (;;) {
        const auto message = host.receive();
        ASSERT_TRUE(message);
        if (message->command == commandClose) {
            break;
        }
        ASSERT_EQ(message->command, commandWrite);
        received += message->payload.size();
    }
    EXPECT_EQ(received, total);
}

// With delayed acknowledgements, the phone's OKAY for each host WRITE carries the count of bytes
// taken as 4 little-endian bytes: 1000, then 1, then 4096.
TEST(SimulatorTransportTest, delayedAcknowledgementsCountTheBytesTaken) {
    SimulatorProcess simulator;
    HostLink host(simulator.port());
    host.connect("shell_v2,delayed_ack");
    ASSERT_TRUE(host.receive());
    const auto stream = openWithWindow(host, 3, 1 << 20, "exec:cat > /dev/null");
    ASSERT_TRUE(stream);
    for (const size_t size : {1000, 1, 4096}) {
        host.send(commandWrite, 3, stream->deviceId, std::string(size, 'x'));
        const auto acknowledged = host.receive();
        ASSERT_TRUE(acknowledged);
        EXPECT_EQ(acknowledged->command, commandOkay);
        EXPECT_EQ(acknowledged->payload, littleEndian32(static_cast<uint32_t>(size)));
    }
}

// The OPEN carries a window exactly when both sides offered delayed acknowledgements; a stream
// opened the other way is refused, as by adbd.
struct OpenCase {
    const char* reason;
    // The Android version passed to --android.
    const char* android;
    const char* hostFeatures;
    // The window sent in arg1 of OPEN.
    uint32_t window;
    bool accepted;
    // accepted tells whether the answer is OKAY rather than CLOSE; countedOkay tells whether that
    // OKAY carries a 4-byte count.
    bool countedOkay;
};

void PrintTo(const OpenCase& c, std::ostream* out) {
    *out << c.reason;
}

class SimulatorOpenTest : public testing::TestWithParam<OpenCase> {};

// Opens "exec:true" with the case's window. A refusal must be a CLOSE carrying 0 and the host's 5.
// An accepted OKAY has a 4-byte payload only when both sides offered delayed acknowledgements.
TEST_P(SimulatorOpenTest, windowMatchesWhatBothSidesOffered) {
    const auto& c = GetParam();
    SimulatorProcess simulator({QStringLiteral("--android"), QString::fromLatin1(c.android)});
    HostLink host(simulator.port());
    host.connect(c.hostFeatures);
    ASSERT_TRUE(host.receive());
    host.send(commandOpen, 5, c.window, std::string("exec:true") + '\0');
    const auto answer = host.receive();
    ASSERT_TRUE(answer);
    if (!c.accepted) {
        EXPECT_EQ(answer->command, commandClose);
        EXPECT_EQ(answer->arg0, 0u);
        EXPECT_EQ(answer->arg1, 5u);
        return;
    }
    EXPECT_EQ(answer->command, commandOkay);
    EXPECT_EQ(answer->payload.size(), c.countedOkay ? 4u : 0u);
}

// Android 14 together with delayed_ack from the host needs a window; every other pairing needs a
// window of 0, and a mismatch in either direction is refused.
INSTANTIATE_TEST_SUITE_P(
    Offers, SimulatorOpenTest,
    testing::Values(
        OpenCase{"both offer, with a window", "14", "shell_v2,delayed_ack", 65536, true, true},
        OpenCase{"both offer, without a window", "14", "shell_v2,delayed_ack", 0, false, false},
        OpenCase{"host does not offer, without a window", "14", "shell_v2", 0, true, false},
        OpenCase{"host does not offer, with a window", "14", "shell_v2", 65536, false, false},
        OpenCase{"Android 11 does not offer", "11", "shell_v2,delayed_ack", 0, true, false},
        OpenCase{"Android 11 refuses a window", "11", "shell_v2,delayed_ack", 65536, false,
                 false}));

// A sync message is a 4-byte id, a little-endian length, then the data; ("DATA", "content") gives
// 4 + 4 + 7 = 15 bytes.
std::string syncMessage(const char* id, const std::string& data) {
    std::string message(id, 4);
    appendLittleEndian32(message, static_cast<uint32_t>(data.size()));
    return message + data;
}

// The same header with a bare 32-bit value in place of the length and no data, which is the form
// DONE takes.
std::string syncMessage(const char* id, uint32_t value) {
    std::string message(id, 4);
    appendLittleEndian32(message, value);
    return message;
}

// As adbd's services write into a socket, the sync service answers each pushed file and reads on
// while the host has not yet acknowledged the answers: adb pipelines many small pushes so.
TEST(SimulatorTransportTest, pushesGoOnWhileAnswersAwaitTheHost) {
    // Each file travels in one WRITE that holds SEND, DATA and DONE. The host never sends OKAY for
    // the phone's answers.
    SimulatorProcess simulator;
    HostLink host(simulator.port());
    host.connect();
    ASSERT_TRUE(host.receive());
    host.send(commandOpen, 4, 0, std::string("sync:") + '\0');
    const auto opened = host.receive();
    ASSERT_TRUE(opened && opened->command == commandOkay);
    constexpr int files = 5;
    for (int i = 0; i < files; ++i) {
        const std::string path = "/sdcard/f" + std::to_string(i) + ".txt";
        // SEND carries the path and a mode after the comma, DATA carries the 7 bytes of "content",
        // and DONE carries a time.
        host.send(commandWrite, 4, opened->arg0,
                  syncMessage("SEND", path + ",33188") + syncMessage("DATA", "content") +
                      syncMessage("DONE", 1700000000U));
    }
    // The host never acknowledges the phone's writes, yet every file arrives.
    const QDir root(simulator.root());
    QElapsedTimer timer;
    timer.start();
    int present = 0;
    // Polls for up to 10 s. Each round drains the phone's answers for up to 100 ms and then
    // recounts the files.
    while (present < files && timer.elapsed() < 10000) {
        host.receive(100);
        present = 0;
        for (int i = 0; i < files; ++i) {
            // A file counts once it holds all 7 bytes of "content"; the bool adds as 0 or 1.
            present += QFileInfo(root.filePath(QStringLiteral("f%1.txt").arg(i))).size() == 7;
        }
    }
    EXPECT_EQ(present, files);
}

// The link holds every message for its delay and takes its size over the bandwidth, both ways.
// Only lower bounds: a busy machine may add time, never take it away.
TEST(SimulatorTransportTest, linkDelaysEachMessageAndLimitsTheBandwidthBothWays) {
    // The bounds below treat this setting as a link with 150 ms of delay each way and 1 MB/s of
    // bandwidth.
    SimulatorProcess simulator({QStringLiteral("--fault"), QStringLiteral("link 150000 1000000")});
    HostLink host(simulator.port());
    QElapsedTimer timer;
    timer.start();
    // The timer starts before CNXN so that the handshake's time is measured.
    host.connect("shell_v2,delayed_ack");
    ASSERT_TRUE(host.receive());
    EXPECT_GE(timer.elapsed(), 300) << "the handshake crosses the link twice";

    // A 1 MiB window, so delayed acknowledgements do not hold the upload back.
    const auto upload = openWithWindow(host, 6, 1 << 20, "exec:cat > /dev/null");
    ASSERT_TRUE(upload);
    timer.restart();
    const std::string chunk(hostMaximumPayload, 'x');
    // Two 4096-byte writes, 8192 bytes in all, take about 8 ms at 1 MB/s. The OKAYs then need one
    // crossing each way, so the total is at least 300 + 8 ms.
    host.send(commandWrite, 6, upload->deviceId, chunk);
    host.send(commandWrite, 6, upload->deviceId, chunk);
    ASSERT_TRUE(host.receive());
    ASSERT_TRUE(host.receive());
    // 8 KiB up at 1 MB/s, and the delay each way.
    EXPECT_GE(timer.elapsed(), 300 + 8);

    // 200000 bytes at 1 MB/s take at least 200 ms.
    const auto download = openWithWindow(host, 8, 1 << 20, "exec:head -c 200000 /dev/zero");
    ASSERT_TRUE(download);
    timer.restart();
    size_t received = 0;
    // Only WRITE payloads count; other messages are skipped.
    while (received < 200000) {
        const auto message = host.receive();
        ASSERT_TRUE(message);
        if (message->command == commandWrite) {
            received += message->payload.size();
        }
    }
    // 200 kB down at 1 MB/s (the first bytes left with the OKAY that opened the stream).
    EXPECT_GE(timer.elapsed(), 200);
}

} // namespace
