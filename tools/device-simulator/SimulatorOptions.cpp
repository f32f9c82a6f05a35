/*
 * Turns the simulator's argument list into a SimulatorOptions value or an error message, and
 * supplies the usage text shown for --help. parseOptions walks the arguments left to right. It
 * checks each value with the local integer and isPropertyValue helpers or with
 * parseControlCommand, then applies the checks that span several options. Fault and link options
 * are kept as control-command text in the order given, so they can be applied at start in the same
 * form a running simulator takes them.
 */
#include "SimulatorOptions.h"

#include "DeviceIdentity.h"
#include "control/ControlCommand.h"

#include <charconv>

namespace devicesim {

namespace {

// Accepts only a whole decimal string within [minimum, maximum]. "8080" gives 8080, while "",
// "8080x" and "70000" for a port all give nullopt; a leading '-' parses but then fails any range
// that starts at 0 or 1.
std::optional<long> integer(const std::string& text, long minimum, long maximum) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value < minimum || value > maximum) {
        return std::nullopt;
    }
    return value;
}

// Texts that end up in the connection banner ("…;ro.product.model=X;…") and in build.prop lines.
bool isPropertyValue(const std::string& text) {
    if (text.empty()) {
        return false;
    }
    // Bytes are taken unsigned, so UTF-8 text above 0x7f passes while control bytes, DEL and the
    // ';' that separates banner fields are refused.
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7f || c == ';') {
            return false;
        }
    }
    return true;
}

} // namespace

std::string usageText() {
    return "usage: pavrel-device-sim --root DIR --port PORT [--model TEXT] [--android VERSION]\n"
           "                         [--battery LEVEL] [--charging] [--control PATH]\n"
           "                         [--wifi-address ADDRESS[/PREFIX]|off]\n"
           "                         [--pairing-port PORT --pairing-code CODE]\n"
           "                         [--link usb2|usb3|wifi|off] [--fault COMMAND]...\n"
           "       pavrel-device-sim --control PATH --send COMMAND\n"
           "\n"
           "Serves DIR as the /sdcard of a phone that adb reaches with\n"
           "'adb connect 127.0.0.1:PORT' (PORT 0 takes a free port and prints it).\n"
           "--link gives the phone's link a delay and bandwidth (control command 'link').\n"
           "--fault takes a control command (see README.md), applied at start.\n"
           "--send passes one control command to a running simulator and prints its answer.\n";
}

ParsedOptions parseOptions(const std::vector<std::string>& arguments) {
    SimulatorOptions options;
    bool portGiven = false;
    // Every error result carries no options and helpRequested false, so a caller tells an error
    // from --help by the flag.
    auto failure = [](std::string message) { return ParsedOptions{std::nullopt, message, false}; };
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Help returns as soon as it is reached, before any later argument is checked; an earlier
        // bad argument has already returned its own error.
        if (name == "--help" || name == "-h") {
            return {std::nullopt, {}, true};
        }
        if (name == "--charging") {
            options.charging = true;
            continue;
        }
        // Apart from --help and --charging, every option takes the next argument as its value. A
        // trailing word with no value is reported as missing its value if it looks like an option,
        // so a final "--bogus" gives "--bogus needs a value" rather than "unknown option".
        if (i + 1 >= arguments.size()) {
            return failure(name.starts_with("--") ? name + " needs a value"
                                                  : "unexpected argument: " + name);
        }
        const std::string& value = arguments[++i];
        if (name == "--root") {
            options.root = value;
        } else if (name == "--port") {
            const auto port = integer(value, 0, 65535);
            if (!port) {
                return failure("--port takes a number from 0 to 65535, not " + value);
            }
            options.port = static_cast<uint16_t>(*port);
            // A separate flag is needed because 0 is both a valid port (any free port) and the
            // default.
            portGiven = true;
        } else if (name == "--model" || name == "--android") {
            if (!isPropertyValue(value)) {
                return failure(name + " takes a non-empty text without control characters or ';'");
            }
            (name == "--model" ? options.model : options.androidVersion) = value;
        } else if (name == "--battery") {
            const auto level = integer(value, 0, 100);
            if (!level) {
                return failure("--battery takes a level from 0 to 100, not " + value);
            }
            options.batteryLevel = static_cast<int>(*level);
        } else if (name == "--wifi-address") {
            // The address is checked by the same parser the control command 'wifi' uses, so both
            // accept exactly the same forms; the text is stored as given.
            if (!parseControlCommand("wifi " + value).command) {
                return failure("--wifi-address takes an IPv4 address with an optional /PREFIX, "
                               "or off, not " +
                               value);
            }
            options.wifiAddress = value;
        } else if (name == "--pairing-port") {
            const auto port = integer(value, 1, 65535);
            if (!port) {
                return failure("--pairing-port takes a number from 1 to 65535, not " + value);
            }
            options.pairingPort = static_cast<uint16_t>(*port);
        } else if (name == "--pairing-code") {
            if (!isPropertyValue(value) || value.find(' ') != std::string::npos) {
                return failure("--pairing-code takes a non-empty text without spaces");
            }
            options.pairingCode = value;
        } else if (name == "--control") {
            options.controlPath = value;
        } else if (name == "--fault") {
            const auto parsed = parseControlCommand(value);
            if (!parsed.command) {
                return failure("--fault " + value + ": " + parsed.error);
            }
            // Each --fault and --link adds to the one faults list in command-line order, while
            // repeated single-value options such as --model keep only the last value.
            options.faults.push_back(value);
        } else if (name == "--link") {
            const auto parsed = parseControlCommand("link " + value);
            if (!parsed.command) {
                return failure("--link " + value + ": " + parsed.error);
            }
            options.faults.push_back("link " + value);
        } else if (name == "--send") {
            options.commandToSend = value;
        } else {
            return failure("unknown option: " + name);
        }
    }
    // --send needs only the control path; root, port and pairing checks are skipped because no
    // phone is served in that mode.
    if (options.commandToSend) {
        if (options.controlPath.empty()) {
            return failure("--send needs --control PATH");
        }
        return {options, {}, false};
    }
    if (options.root.empty() || !portGiven) {
        return failure("--root and --port are required");
    }
    // Both or neither: a port of 0 means no pairing service, and an empty code means none was
    // given.
    if ((options.pairingPort == 0) != options.pairingCode.empty()) {
        return failure("--pairing-port and --pairing-code go together");
    }
    // Wireless debugging, and with it pairing, came with Android 11.
    if (options.pairingPort != 0 &&
        !DeviceIdentity{options.model, options.androidVersion}.hasWirelessPairing()) {
        return failure("pairing needs --android 11 or later");
    }
    return {options, {}, false};
}

} // namespace devicesim
