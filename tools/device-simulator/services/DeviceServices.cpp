/*
 * Turns the destination string of a stream OPEN into a ServiceRequest and starts the matching
 * service on a background thread. parseServiceRequest splits the string at the first colon: the
 * part before it selects the service and may carry shell options, and the part after it is the
 * command or argument. startService hands the request and the stream to a thread from the stream's
 * context and closes the stream once the service returns.
 */
#include "services/DeviceServices.h"

#include "DeviceContext.h"
#include "posix/BackgroundThreads.h"
#include "services/ShellService.h"
#include "services/SyncService.h"
#include "services/TransportModeService.h"
#include "transport/DeviceStream.h"

#include <charconv>

namespace devicesim {

namespace {

// "shell,v2,TERM=xterm,pty:" — options between commas before the first colon.
ServiceRequest parseShellRequest(std::string_view options, std::string_view command) {
    // Without a command the session is interactive and defaults to a terminal; "raw" and "pty"
    // override that, and the later option wins. Unknown options are skipped. Example: options
    // "v2,TERM=xterm" with command "ls" give packet protocol, no terminal and terminalType xterm.
    ServiceRequest request;
    request.kind = ServiceRequest::Kind::shell;
    request.command = std::string(command);
    request.terminal = command.empty();
    while (!options.empty()) {
        const size_t comma = options.find(',');
        const std::string_view option = options.substr(0, comma);
        if (option == "v2") {
            request.packetProtocol = true;
        } else if (option == "raw") {
            request.terminal = false;
        } else if (option == "pty") {
            request.terminal = true;
        } else if (option.starts_with("TERM=")) {
            request.terminalType = std::string(option.substr(5));
        }
        options = comma == std::string_view::npos ? std::string_view() : options.substr(comma + 1);
    }
    return request;
}

} // namespace

std::optional<ServiceRequest> parseServiceRequest(std::string_view destination,
                                                  bool shellProtocol) {
    const size_t colon = destination.find(':');
    if (colon == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string_view head = destination.substr(0, colon);
    const std::string_view rest = destination.substr(colon + 1);
    // Options after "shell," are read only when the phone has the shell protocol; otherwise
    // "shell,v2:ls" is an unknown service. For a bare "shell", the min with 6 leaves the options
    // empty.
    if (head == "shell" || (shellProtocol && head.starts_with("shell,"))) {
        auto request = parseShellRequest(head.substr(std::min<size_t>(head.size(), 6)), rest);
        // Such an adbd ran every shell command on a terminal: one stream, CR LF line ends.
        request.terminal = request.terminal || !shellProtocol;
        return request;
    }
    if (head == "exec") {
        ServiceRequest request;
        request.kind = ServiceRequest::Kind::exec;
        request.command = std::string(rest);
        return request;
    }
    if (head == "tcpip") {
        // adbd reads the port with sscanf("%d"): leading digits, the rest ignored.
        int port = 0;
        // from_chars stops at the first character that is not a digit. Example: "5555abc" gives
        // 5555, while "" or "abc" refuses the request.
        const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
        if (error != std::errc()) {
            return std::nullopt;
        }
        ServiceRequest request;
        request.kind = ServiceRequest::Kind::tcpip;
        request.port = port;
        return request;
    }
    if (head == "usb" && rest.empty()) {
        ServiceRequest request;
        request.kind = ServiceRequest::Kind::usb;
        return request;
    }
    if (head == "sync" && rest.empty()) {
        ServiceRequest request;
        request.kind = ServiceRequest::Kind::sync;
        return request;
    }
    return std::nullopt;
}

void startService(const ServiceRequest& request, std::shared_ptr<DeviceStream> stream) {
    auto& threads = stream->context().threads;
    // The lambda copies the request and holds the shared stream, so both outlive the caller; close
    // runs after every kind of service.
    threads.start([request, stream = std::move(stream)] {
        switch (request.kind) {
        case ServiceRequest::Kind::sync:
            runSyncService(*stream);
            break;
        case ServiceRequest::Kind::tcpip:
            runTcpipService(*stream, request.port);
            break;
        case ServiceRequest::Kind::usb:
            runUsbService(*stream);
            break;
        case ServiceRequest::Kind::shell:
        case ServiceRequest::Kind::exec:
            runShellService(request, stream);
            break;
        }
        stream->close();
    });
}

} // namespace devicesim
