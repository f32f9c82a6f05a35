/*
 * Runs one shell or exec request as a sandboxed child process and connects it to the device
 * stream. runShellService starts the child, then moves its input and terminal descriptors into a
 * background thread running pumpInput, and pumps the child's output on the calling thread. Once
 * the output ends, it waits for the child and, under the packet protocol, reports the low byte of
 * its status. The two pumps share only the stream; the input side owns its descriptors once they
 * are moved into the thread.
 */
#include "services/ShellService.h"

#include "DeviceContext.h"
#include "posix/BackgroundThreads.h"
#include "posix/ChildProcess.h"
#include "sandbox/DeviceSandbox.h"
#include "services/ShellPacket.h"
#include "transport/DeviceStream.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace devicesim {

namespace {

// A command whose host hung up gets this long to finish what it was given before SIGKILL.
constexpr auto graceAfterHangUp = std::chrono::milliseconds(1000);
// Each read from the command takes at most this many bytes, so one stream write carries at most 64
// KiB of output before any packet framing.
constexpr size_t readSize = 64 * 1024;

// The host's "rows x columns, width x height in pixels" of a terminal session.
void applyWindowSize(int terminal, const std::string& text) {
    // A missing terminal or text that is not four numbers leaves the size unchanged. The values
    // are truncated to unsigned short, so "40x120,0x0" sets 40 rows and 120 columns.
    int rows = 0, columns = 0, width = 0, height = 0;
    if (terminal < 0 ||
        std::sscanf(text.c_str(), "%dx%d,%dx%d", &rows, &columns, &width, &height) != 4) {
        return;
    }
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_xpixel = static_cast<unsigned short>(width);
    size.ws_ypixel = static_cast<unsigned short>(height);
    ::ioctl(terminal, TIOCSWINSZ, &size);
}

// Feeds the host's data to the command until the stream closes.
void pumpInput(DeviceStream& stream, UniqueFd input, UniqueFd terminal, bool packetProtocol) {
    ShellPacketReader reader;
    auto feed = [&input](const std::string& data) {
        if (input.valid() && !writeAll(input.get(), data.data(), data.size())) {
            input.reset(); // the command is gone or closed its input; keep draining the host
        }
    };
    // Without the packet protocol, the host's bytes go straight to the command. With it, only
    // standardInput data is written, closeInput closes the command's input, windowSize resizes the
    // terminal, and other ids are ignored.
    while (auto data = stream.read()) {
        if (!packetProtocol) {
            feed(*data);
            continue;
        }
        reader.append(*data);
        // One read may hold several packets or only the start of one. This loop drains every
        // complete packet and leaves the rest in the reader.
        while (auto packet = reader.next()) {
            switch (packet->id) {
            case ShellPacketId::standardInput:
                feed(packet->data);
                break;
            case ShellPacketId::closeInput:
                input.reset();
                break;
            case ShellPacketId::windowSize:
                applyWindowSize(terminal.get(), packet->data);
                break;
            default:
                break;
            }
        }
    }
}

// Forwards the command's output until it closes its end; false when the host went away first.
bool pumpOutput(DeviceStream& stream, UniqueFd& output, UniqueFd& errors, bool packetProtocol) {
    std::string buffer(readSize, '\0');
    // A descriptor that has been reset has fd -1, which poll ignores, so the loop keeps serving
    // the other stream until both have closed.
    while (output.valid() || errors.valid()) {
        if (stream.closed()) {
            return false;
        }
        pollfd fds[2] = {{output.get(), POLLIN, 0}, {errors.get(), POLLIN, 0}};
        // The 100 ms timeout lets the loop notice a host that hung up even while the command
        // writes nothing.
        const int ready = ::poll(fds, 2, 100);
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        for (int i = 0; i < 2 && ready > 0; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            UniqueFd& source = i == 0 ? output : errors;
            const ssize_t n = ::read(source.get(), buffer.data(), buffer.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) { // end of output; a terminal reports EIO once its last user is gone
                source.reset();
                continue;
            }
            const std::string_view data(buffer.data(), static_cast<size_t>(n));
            // Under the packet protocol, each read becomes one standardOutput or standardError
            // packet; otherwise the bytes are written as they are.
            const bool written =
                packetProtocol
                    ? stream.write(encodeShellPacket(i == 0 ? ShellPacketId::standardOutput
                                                            : ShellPacketId::standardError,
                                                     data))
                    : stream.write(data);
            if (!written) {
                return false;
            }
        }
    }
    return true;
}

// A terminal request gets a pseudo-terminal whatever the protocol.
ChildStreams streamsFor(const ServiceRequest& request) {
    if (request.terminal) {
        return ChildStreams::pseudoTerminal;
    }
    // Without the packet protocol there is one byte stream back, as on a phone.
    return request.packetProtocol ? ChildStreams::separatePipes : ChildStreams::mergedOutput;
}

} // namespace

void runShellService(const ServiceRequest& request, const std::shared_ptr<DeviceStream>& stream) {
    auto& context = stream->context();
    std::string error;
    ChildProcess child = startChildProcess(
        context.sandbox.commandLine(request.command, request.terminal ? request.terminalType : ""),
        context.sandbox.launcherEnvironment(), streamsFor(request), error);
    // When the child cannot start, the host still receives the error text. Under the packet
    // protocol, this is followed by an exit status packet holding the byte 0xff.
    if (child.pid < 0) {
        const std::string message = "pavrel-device-sim: " + error + "\n";
        if (request.packetProtocol) {
            stream->write(encodeShellPacket(ShellPacketId::standardError, message));
            stream->write(encodeShellPacket(ShellPacketId::exitStatus, std::string(1, '\xff')));
        } else {
            stream->write(message);
        }
        return;
    }
    // The move-only descriptors travel in shared_ptrs so that the lambda capturing them is
    // copyable. pumpInput then owns them, and the input is closed when pumpInput returns after the
    // stream ends.
    context.threads.start([stream, input = std::make_shared<UniqueFd>(std::move(child.input)),
                           terminal = std::make_shared<UniqueFd>(std::move(child.terminal)),
                           packetProtocol = request.packetProtocol] {
        pumpInput(*stream, std::move(*input), std::move(*terminal), packetProtocol);
    });
    // False when the host left or a write failed before the command closed its output.
    const bool finished = pumpOutput(*stream, child.output, child.errors, request.packetProtocol);
    child.output.reset();
    child.errors.reset();
    // The predicate reports a host that has gone, either from pumpOutput or from a stream closed
    // since then; graceAfterHangUp bounds how long the command then has.
    const int status = waitForChild(
        child.pid, [&] { return !finished || stream->closed(); }, graceAfterHangUp);
    // Only a host that stayed through the end of output gets the exit status. The status is cut to
    // its low byte, so a status of 3 sends the single byte 0x03.
    if (request.packetProtocol && finished) {
        stream->write(encodeShellPacket(ShellPacketId::exitStatus,
                                        std::string(1, static_cast<char>(status & 0xff))));
    }
}

} // namespace devicesim
