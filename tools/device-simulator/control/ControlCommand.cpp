/*
 * Parses one line of the simulator's control language into a ControlCommand or an error text. The
 * line is split into words, and the first word picks a per-command parser. Each parser checks the
 * word count and values before filling kind and, where needed, enabled, amount and total. An 'off'
 * or cancel form leaves amount empty. The same parser serves control lines and the command-line
 * options that take commands.
 */
#include "control/ControlCommand.h"

#include <arpa/inet.h>
#include <charconv>
#include <limits>
#include <vector>

namespace devicesim {

namespace {

// Splits on runs of spaces, tabs, CR and LF and never yields an empty word: " drop  after 10" with
// a trailing newline gives drop, after, 10.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> pieces;
    size_t start = 0;
    while (start < line.size()) {
        while (start < line.size() && (line[start] == ' ' || line[start] == '\t' ||
                                       line[start] == '\r' || line[start] == '\n')) {
            ++start;
        }
        size_t end = start;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
               line[end] != '\n') {
            ++end;
        }
        if (end > start) {
            pieces.push_back(line.substr(start, end - start));
        }
        start = end;
    }
    return pieces;
}

// Decimal digits only; at most the largest signed 64-bit value, which the phone's shell
// arithmetic can still hold.
std::optional<uint64_t> number(std::string_view text) {
    // from_chars on an unsigned type takes no sign and no leading spaces, so "-1", "+5" and " 5"
    // fail, as does 9223372036854775808, one above the cap.
    uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
        return std::nullopt;
    }
    return value;
}

ParsedControlCommand failure(std::string message) {
    return {std::nullopt, std::move(message)};
}

ParsedControlCommand success(ControlCommand command) {
    return {command, {}};
}

// "on"/"off" and the like: the word that means true, the word that means false.
std::optional<bool> choice(const std::vector<std::string_view>& pieces, std::string_view yes,
                           std::string_view no) {
    // Exactly one argument is required, and the words are compared case-sensitively.
    if (pieces.size() != 2) {
        return std::nullopt;
    }
    if (pieces[1] == yes) {
        return true;
    }
    if (pieces[1] == no) {
        return false;
    }
    return std::nullopt;
}

ParsedControlCommand toggle(const std::vector<std::string_view>& pieces, ControlCommand::Kind kind,
                            std::string_view yes, std::string_view no) {
    const auto value = choice(pieces, yes, no);
    if (!value) {
        return failure("usage: " + std::string(pieces[0]) + " " + std::string(yes) + "|" +
                       std::string(no));
    }
    ControlCommand command;
    command.kind = kind;
    // enabled is true for the first word given, and for auth that word is "refuse", so "auth
    // refuse" gives enabled true.
    command.enabled = *value;
    return success(command);
}

ParsedControlCommand drop(const std::vector<std::string_view>& pieces) {
    ControlCommand command;
    if (pieces.size() == 1) {
        command.kind = ControlCommand::Kind::dropNow;
        return success(command);
    }
    // dropAfter without an amount stands for "drop cancel"; with an amount it holds the byte
    // count.
    command.kind = ControlCommand::Kind::dropAfter;
    if (pieces.size() == 2 && pieces[1] == "cancel") {
        return success(command);
    }
    if (pieces.size() == 3 && pieces[1] == "after") {
        command.amount = number(pieces[2]);
        if (command.amount) {
            return success(command);
        }
    }
    return failure("usage: drop | drop after BYTES | drop cancel");
}

ParsedControlCommand rate(const std::vector<std::string_view>& pieces) {
    ControlCommand command;
    command.kind = ControlCommand::Kind::rate;
    if (pieces.size() == 2 && pieces[1] == "off") {
        return success(command);
    }
    if (pieces.size() == 2) {
        command.amount = number(pieces[1]);
        // A rate of 0 is refused; removing the limit is spelled "rate off", which leaves amount
        // empty.
        if (command.amount && *command.amount > 0) {
            return success(command);
        }
    }
    return failure("usage: rate BYTES_PER_SECOND | rate off");
}

ParsedControlCommand battery(const std::vector<std::string_view>& pieces) {
    ControlCommand command;
    command.kind = ControlCommand::Kind::batteryLevel;
    if (pieces.size() == 2) {
        command.amount = number(pieces[1]);
        // number already excludes negatives, so only the upper bound of 100 needs checking.
        if (command.amount && *command.amount <= 100) {
            return success(command);
        }
    }
    return failure("usage: battery LEVEL (0 to 100)");
}

ParsedControlCommand storage(const std::vector<std::string_view>& pieces) {
    ControlCommand command;
    command.kind = ControlCommand::Kind::storage;
    if (pieces.size() == 2 && pieces[1] == "off") {
        return success(command);
    }
    if (pieces.size() == 3) {
        command.amount = number(pieces[1]);
        const auto total = number(pieces[2]);
        // amount holds the free bytes and total the total bytes: "df 5 10" passes, while "df 10 5"
        // fails.
        if (command.amount && total && *command.amount <= *total) {
            command.total = *total;
            return success(command);
        }
    }
    return failure("usage: df FREE_BYTES TOTAL_BYTES (free no more than total) | df off");
}

// "192.168.1.23/24"; without a prefix a loopback address takes 8, any other 24.
ParsedControlCommand wifi(const std::vector<std::string_view>& pieces) {
    ControlCommand command;
    command.kind = ControlCommand::Kind::wifi;
    if (pieces.size() == 2 && pieces[1] == "off") {
        return success(command);
    }
    if (pieces.size() == 2) {
        const std::string_view text = pieces[1];
        const size_t slash = text.find('/');
        const std::string address(text.substr(0, slash));
        in_addr parsed{};
        const auto prefix = slash == std::string_view::npos ? std::optional<uint64_t>()
                                                            : number(text.substr(slash + 1));
        if (::inet_pton(AF_INET, address.c_str(), &parsed) == 1 &&
            (slash == std::string_view::npos || (prefix && *prefix <= 32))) {
            command.amount = ntohl(parsed.s_addr);
            command.total = prefix.value_or((*command.amount >> 24) == 127 ? 8 : 24);
            return success(command);
        }
    }
    return failure("usage: wifi ADDRESS[/PREFIX] (IPv4) | wifi off");
}

struct NamedLink {
    std::string_view name;
    uint64_t delayMicroseconds;
    uint64_t bytesPerSecond;
};

// Figures of a phone's usual links: a USB 2 or USB 3 cable, and wireless debugging on Wi-Fi.
constexpr NamedLink namedLinks[] = {
    {"usb2", 1000, 40000000},
    {"usb3", 500, 125000000},
    {"wifi", 4000, 12000000},
};

ParsedControlCommand link(const std::vector<std::string_view>& pieces) {
    ControlCommand command;
    command.kind = ControlCommand::Kind::link;
    if (pieces.size() == 2 && pieces[1] == "off") {
        return success(command);
    }
    if (pieces.size() == 2) {
        // A single word that matches no name falls through to the usage error.
        for (const auto& named : namedLinks) {
            if (pieces[1] == named.name) {
                command.amount = named.delayMicroseconds;
                command.total = named.bytesPerSecond;
                return success(command);
            }
        }
    }
    if (pieces.size() == 3) {
        const auto delay = number(pieces[1]);
        const auto bandwidth = number(pieces[2]);
        // At most a minute each way: a longer delay is a silent phone, which has its own command.
        if (delay && bandwidth && *delay <= 60000000 && *bandwidth > 0) {
            // As with the named links, amount carries the delay in microseconds and total the
            // bytes per second; 60000000 microseconds is the one-minute limit.
            command.amount = delay;
            command.total = *bandwidth;
            return success(command);
        }
    }
    return failure("usage: link usb2|usb3|wifi|off | link DELAY_MICROSECONDS BYTES_PER_SECOND");
}

} // namespace

ParsedControlCommand parseControlCommand(std::string_view line) {
    const auto pieces = words(line);
    // A blank or whitespace-only line has no verb.
    if (pieces.empty()) {
        return failure("empty command");
    }
    const std::string_view verb = pieces[0];
    // Verbs are matched exactly and in lower case, and the storage command's verb is df.
    if (verb == "auth") {
        return toggle(pieces, ControlCommand::Kind::authorisation, "refuse", "accept");
    }
    if (verb == "drop") {
        return drop(pieces);
    }
    if (verb == "silent") {
        return toggle(pieces, ControlCommand::Kind::silence, "on", "off");
    }
    if (verb == "rate") {
        return rate(pieces);
    }
    if (verb == "battery") {
        return battery(pieces);
    }
    if (verb == "charging") {
        return toggle(pieces, ControlCommand::Kind::charging, "on", "off");
    }
    if (verb == "df") {
        return storage(pieces);
    }
    if (verb == "wifi") {
        return wifi(pieces);
    }
    if (verb == "link") {
        return link(pieces);
    }
    return failure("unknown command: " + std::string(verb));
}

} // namespace devicesim
