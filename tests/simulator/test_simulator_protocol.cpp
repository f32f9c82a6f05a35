// The simulator's text and packet parsers: service names, shell packets, control commands,
// command-line options, and the fault arithmetic of the transfer budget.
#include "SimulatorOptions.h"
#include "control/ControlCommand.h"
#include "control/FaultState.h"
#include "services/DeviceServices.h"
#include "services/ShellPacket.h"
#include "transport/LinkLine.h"

#include <gtest/gtest.h>

using namespace devicesim;

namespace {

// Expected result of parseServiceRequest for a phone that supports the shell protocol. Fields
// after known are only compared when the destination is accepted.
struct ServiceCase {
    const char* reason;
    const char* destination;
    bool known;
    ServiceRequest::Kind kind;
    bool packetProtocol;
    bool terminal;
    const char* terminalType;
    const char* command;
};

// Test names show the reason rather than the bytes of the case.
void PrintTo(const ServiceCase& c, std::ostream* out) {
    *out << c.reason;
}

class ServiceRequestTest : public testing::TestWithParam<ServiceCase> {};

TEST_P(ServiceRequestTest, parsesDestination) {
    const auto& c = GetParam();
    // The second argument true means the phone knows shell options. The test that follows passes
    // false to model older phones.
    const auto request = parseServiceRequest(c.destination, true);
    ASSERT_EQ(request.has_value(), c.known) << c.reason;
    // For a refused destination the remaining fields carry no meaning, so nothing more is checked.
    if (!request) {
        return;
    }
    EXPECT_EQ(request->kind, c.kind) << c.reason;
    EXPECT_EQ(request->packetProtocol, c.packetProtocol) << c.reason;
    EXPECT_EQ(request->terminal, c.terminal) << c.reason;
    EXPECT_EQ(request->terminalType, c.terminalType) << c.reason;
    EXPECT_EQ(request->command, c.command) << c.reason;
}

using Kind = ServiceRequest::Kind;
// Refused rows fill kind with a placeholder that is never compared. Note that "shell:" with no
// command is a terminal, while "shell,v2,raw:" forces no terminal.
INSTANTIATE_TEST_SUITE_P(
    Destinations, ServiceRequestTest,
    testing::Values(
        ServiceCase{"v1 command runs without a terminal", "shell:ls -l", true, Kind::shell, false,
                    false, "", "ls -l"},
        ServiceCase{"v1 without command is an interactive terminal", "shell:", true, Kind::shell,
                    false, true, "", ""},
        ServiceCase{"v2 raw command", "shell,v2,raw:echo a", true, Kind::shell, true, false, "",
                    "echo a"},
        ServiceCase{"v2 terminal with its type", "shell,v2,TERM=xterm-256color,pty:", true,
                    Kind::shell, true, true, "xterm-256color", ""},
        ServiceCase{"colons after the first belong to the command", "shell,v2,raw:a:b:c", true,
                    Kind::shell, true, false, "", "a:b:c"},
        ServiceCase{"exec keeps the command whole", "exec:cat '/sdcard/a b'", true, Kind::exec,
                    false, false, "", "cat '/sdcard/a b'"},
        ServiceCase{"sync", "sync:", true, Kind::sync, false, false, "", ""},
        ServiceCase{"sync takes no argument", "sync:x", false, Kind::sync, false, false, "", ""},
        ServiceCase{"usb", "usb:", true, Kind::usb, false, false, "", ""},
        ServiceCase{"tcpip without a number is refused, as by adbd", "tcpip:abc", false,
                    Kind::tcpip, false, false, "", ""},
        ServiceCase{"a longer name is not shell", "shellx:ls", false, Kind::shell, false, false, "",
                    ""},
        ServiceCase{"unsupported services are refused", "reboot:", false, Kind::shell, false, false,
                    "", ""},
        ServiceCase{"no colon at all", "shell", false, Kind::shell, false, false, "", ""}));

// adbd reads the port as sscanf's %d does; the service itself answers a port below 1.
TEST(ServiceRequestTest, tcpipTakesTheLeadingNumber) {
    // Mirrors %d semantics: "5555x" stops at the first non-digit, giving 5555. Zero and negative
    // numbers pass the parser and are left for the service to answer.
    for (const auto& [destination, port] : std::vector<std::pair<const char*, int>>{
             {"tcpip:5555", 5555}, {"tcpip:5555x", 5555}, {"tcpip:0", 0}, {"tcpip:-3", -3}}) {
        const auto request = parseServiceRequest(destination, true);
        ASSERT_TRUE(request) << destination;
        EXPECT_EQ(request->kind, Kind::tcpip) << destination;
        EXPECT_EQ(request->port, port) << destination;
    }
}

// adbd before Android 7 knows no shell options (adb then falls back to the plain form) and runs
// commands on a terminal.
TEST(ServiceRequestTest, phoneWithoutShellProtocolKnowsOnlyThePlainShell) {
    // With shell options unsupported, any destination carrying options is refused outright. It is
    // not parsed as plain shell.
    for (const char* refused : {"shell,v2,raw:ls", "shell,raw:ls", "shell,v2,pty:"}) {
        EXPECT_FALSE(parseServiceRequest(refused, false)) << refused;
    }
    const auto plain = parseServiceRequest("shell:ls", false);
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->packetProtocol);
    // Without the shell protocol, even a command given with "shell:" runs on a terminal.
    EXPECT_TRUE(plain->terminal);
    EXPECT_EQ(plain->command, "ls");
    EXPECT_TRUE(parseServiceRequest("exec:cat x", false));
    EXPECT_TRUE(parseServiceRequest("sync:", false));
}

// Three packets are concatenated, one with empty data. The reader must yield them intact however
// the bytes are split across append calls.
TEST(ShellPacketReaderTest, reassemblesPacketsSplitAndJoinedAnywhere) {
    const std::string stream = encodeShellPacket(ShellPacketId::standardInput, "hello") +
                               encodeShellPacket(ShellPacketId::closeInput, "") +
                               encodeShellPacket(ShellPacketId::windowSize, "24x80,0x0");
    // Fed one byte at a time, all at once, and in two uneven halves.
    for (size_t step : {size_t{1}, stream.size(), size_t{7}}) {
        ShellPacketReader reader;
        std::vector<ShellPacket> packets;
        // After each append, next is drained until it has no complete packet. Pieces that end
        // mid-header or mid-data must be held back for the following append.
        for (size_t at = 0; at < stream.size(); at += step) {
            reader.append(std::string_view(stream).substr(at, step));
            while (auto packet = reader.next()) {
                packets.push_back(*packet);
            }
        }
        ASSERT_EQ(packets.size(), 3u) << "step " << step;
        EXPECT_EQ(packets[0].id, ShellPacketId::standardInput);
        EXPECT_EQ(packets[0].data, "hello");
        EXPECT_EQ(packets[1].id, ShellPacketId::closeInput);
        EXPECT_EQ(packets[1].data, "");
        EXPECT_EQ(packets[2].data, "24x80,0x0");
    }
}

// Layout traced for this case: one id byte 0x03 for exitStatus, four bytes of length 1 in
// little-endian order, then the single data byte 0x7f.
TEST(ShellPacketTest, encodesIdAndLittleEndianLength) {
    const std::string packet = encodeShellPacket(ShellPacketId::exitStatus, std::string(1, '\x7f'));
    EXPECT_EQ(packet, std::string("\x03\x01\x00\x00\x00\x7f", 6));
}

// Expected parse of one control line. amount is the first number when present, and total the
// second. kind and enabled are placeholders in refused rows.
struct ControlCase {
    const char* line;
    bool valid;
    ControlCommand::Kind kind;
    bool enabled;
    std::optional<uint64_t> amount;
    uint64_t total;
};

// The name shows the line itself, with \r and \n escaped so rows that differ only in line endings
// stay readable.
void PrintTo(const ControlCase& c, std::ostream* out) {
    *out << '"';
    for (const char* p = c.line; *p; ++p) {
        *out << (*p == '\r' ? "\\r" : *p == '\n' ? "\\n" : std::string(1, *p));
    }
    *out << '"';
}

class ControlCommandTest : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlCommandTest, parses) {
    const auto& c = GetParam();
    const auto parsed = parseControlCommand(c.line);
    // Parsing either yields a command or leaves a non-empty error explaining the refusal, never
    // neither.
    ASSERT_EQ(parsed.command.has_value(), c.valid) << c.line << ": " << parsed.error;
    if (!parsed.command) {
        EXPECT_FALSE(parsed.error.empty()) << c.line;
        return;
    }
    EXPECT_EQ(parsed.command->kind, c.kind) << c.line;
    EXPECT_EQ(parsed.command->enabled, c.enabled) << c.line;
    EXPECT_EQ(parsed.command->amount, c.amount) << c.line;
    EXPECT_EQ(parsed.command->total, c.total) << c.line;
}

using CK = ControlCommand::Kind;
// Shorthand for rows with no amount.
constexpr auto none = std::nullopt;
INSTANTIATE_TEST_SUITE_P(
    Lines, ControlCommandTest,
    testing::Values(ControlCase{"auth refuse", true, CK::authorisation, true, none, 0},
                    ControlCase{"auth accept", true, CK::authorisation, false, none, 0},
                    ControlCase{"drop", true, CK::dropNow, false, none, 0},
                    ControlCase{"drop after 1048576", true, CK::dropAfter, false, 1048576, 0},
                    ControlCase{"drop cancel", true, CK::dropAfter, false, none, 0},
                    ControlCase{"silent on", true, CK::silence, true, none, 0},
                    ControlCase{"  silent   off \r\n", true, CK::silence, false, none, 0},
                    ControlCase{"rate 250000", true, CK::rate, false, 250000, 0},
                    ControlCase{"rate off", true, CK::rate, false, none, 0},
                    ControlCase{"battery 0", true, CK::batteryLevel, false, 0, 0},
                    ControlCase{"battery 100", true, CK::batteryLevel, false, 100, 0},
                    ControlCase{"charging on", true, CK::charging, true, none, 0},
                    ControlCase{"df 1024 4096", true, CK::storage, false, 1024, 4096},
                    ControlCase{"df 5000000000 9000000000", true, CK::storage, false, 5000000000ULL,
                                9000000000ULL},
                    ControlCase{"df off", true, CK::storage, false, none, 0},
                    ControlCase{"wifi 192.168.1.23/24", true, CK::wifi, false, 0xc0a80117, 24},
                    ControlCase{"wifi 10.0.0.2", true, CK::wifi, false, 0x0a000002, 24},
                    ControlCase{"wifi 127.0.0.1", true, CK::wifi, false, 0x7f000001, 8},
                    ControlCase{"wifi 10.1.2.3/32", true, CK::wifi, false, 0x0a010203, 32},
                    ControlCase{"wifi off", true, CK::wifi, false, none, 0},
                    ControlCase{"link usb2", true, CK::link, false, 1000, 40000000},
                    ControlCase{"link usb3", true, CK::link, false, 500, 125000000},
                    ControlCase{"link wifi", true, CK::link, false, 4000, 12000000},
                    ControlCase{"link 2500 30000000", true, CK::link, false, 2500, 30000000},
                    ControlCase{"link 0 1", true, CK::link, false, 0, 1},
                    ControlCase{"link off", true, CK::link, false, none, 0},
                    // Refused:
                    ControlCase{"", false, CK::dropNow, false, none, 0},
                    ControlCase{"reboot", false, CK::dropNow, false, none, 0},
                    ControlCase{"auth maybe", false, CK::dropNow, false, none, 0},
                    ControlCase{"drop after", false, CK::dropNow, false, none, 0},
                    ControlCase{"drop after -5", false, CK::dropNow, false, none, 0},
                    ControlCase{"drop after 12kB", false, CK::dropNow, false, none, 0},
                    ControlCase{"rate 0", false, CK::dropNow, false, none, 0},
                    ControlCase{"battery 101", false, CK::dropNow, false, none, 0},
                    ControlCase{"battery", false, CK::dropNow, false, none, 0},
                    ControlCase{"charging yes", false, CK::dropNow, false, none, 0},
                    ControlCase{"df 4096 1024", false, CK::dropNow, false, none, 0},
                    ControlCase{"df 1 99999999999999999999", false, CK::dropNow, false, none, 0},
                    ControlCase{"silent on now", false, CK::dropNow, false, none, 0},
                    ControlCase{"wifi", false, CK::dropNow, false, none, 0},
                    ControlCase{"wifi 10.0.0.256", false, CK::dropNow, false, none, 0},
                    ControlCase{"wifi 10.0.0.2/33", false, CK::dropNow, false, none, 0},
                    ControlCase{"wifi 10.0.0.2/", false, CK::dropNow, false, none, 0},
                    ControlCase{"wifi fe80::1", false, CK::dropNow, false, none, 0},
                    ControlCase{"link", false, CK::dropNow, false, none, 0},
                    ControlCase{"link usb4", false, CK::dropNow, false, none, 0},
                    ControlCase{"link 1000", false, CK::dropNow, false, none, 0},
                    ControlCase{"link 1000 0", false, CK::dropNow, false, none, 0},
                    ControlCase{"link 1ms 40000000", false, CK::dropNow, false, none, 0},
                    ControlCase{"link 60000001 1000", false, CK::dropNow, false, none, 0}));

// One command line for parseOptions, with whether it must be accepted.
struct OptionsCase {
    const char* reason;
    std::vector<std::string> arguments;
    bool valid;
};

void PrintTo(const OptionsCase& c, std::ostream* out) {
    *out << c.reason;
}

class SimulatorOptionsTest : public testing::TestWithParam<OptionsCase> {};

// Options and error must agree: an accepted line has no error, and a refused one always has an
// explanation.
TEST_P(SimulatorOptionsTest, acceptsOrExplains) {
    const auto& c = GetParam();
    const auto parsed = parseOptions(c.arguments);
    EXPECT_EQ(parsed.options.has_value(), c.valid) << c.reason << ": " << parsed.error;
    EXPECT_EQ(parsed.error.empty(), c.valid) << c.reason;
}

// A fault given with --fault is validated while the options are parsed ("battery 500" is refused
// before the phone runs). Pairing needs both port and code, and is refused with --android 10.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, SimulatorOptionsTest,
    testing::Values(
        OptionsCase{"minimal", {"--root", "/r", "--port", "0"}, true},
        OptionsCase{"everything",
                    {"--root", "/r", "--port", "5555", "--model", "Pixel 7", "--android", "13",
                     "--battery", "40", "--charging", "--control", "/c", "--fault", "rate 1000",
                     "--wifi-address", "192.168.1.23/24"},
                    true},
        OptionsCase{"sending needs no root", {"--control", "/c", "--send", "drop"}, true},
        OptionsCase{"root missing", {"--port", "1"}, false},
        OptionsCase{"port missing", {"--root", "/r"}, false},
        OptionsCase{"port out of range", {"--root", "/r", "--port", "65536"}, false},
        OptionsCase{
            "battery out of range", {"--root", "/r", "--port", "1", "--battery", "-1"}, false},
        OptionsCase{"model would break the banner",
                    {"--root", "/r", "--port", "1", "--model", "a;b"},
                    false},
        OptionsCase{
            "model with a line break", {"--root", "/r", "--port", "1", "--model", "a\nb"}, false},
        OptionsCase{"bad fault is caught at start",
                    {"--root", "/r", "--port", "1", "--fault", "battery 500"},
                    false},
        OptionsCase{"no Wi-Fi", {"--root", "/r", "--port", "1", "--wifi-address", "off"}, true},
        OptionsCase{"a USB 2 link", {"--root", "/r", "--port", "1", "--link", "usb2"}, true},
        OptionsCase{
            "a link of no known kind", {"--root", "/r", "--port", "1", "--link", "serial"}, false},
        OptionsCase{"Wi-Fi address that is none",
                    {"--root", "/r", "--port", "1", "--wifi-address", "192.168.1"},
                    false},
        OptionsCase{
            "pairing",
            {"--root", "/r", "--port", "1", "--pairing-port", "5601", "--pairing-code", "123456"},
            true},
        OptionsCase{"pairing port without a code",
                    {"--root", "/r", "--port", "1", "--pairing-port", "5601"},
                    false},
        OptionsCase{"no pairing before Android 11",
                    {"--root", "/r", "--port", "1", "--android", "10", "--pairing-port", "5601",
                     "--pairing-code", "123456"},
                    false},
        OptionsCase{"pairing code without a port",
                    {"--root", "/r", "--port", "1", "--pairing-code", "123456"},
                    false},
        OptionsCase{"value missing", {"--root", "/r", "--port"}, false},
        OptionsCase{"unknown option", {"--root", "/r", "--port", "1", "--colour", "red"}, false},
        OptionsCase{"send without control", {"--send", "drop"}, false}));

// Values given are kept as written. androidVersion defaults to "14" and charging to false when
// their options are absent.
TEST(SimulatorOptionsTest, keepsValuesAndDefaults) {
    const auto parsed = parseOptions({"--root", "/r", "--port", "5555", "--model", "Pixel 7"});
    ASSERT_TRUE(parsed.options);
    EXPECT_EQ(parsed.options->root, "/r");
    EXPECT_EQ(parsed.options->port, 5555);
    EXPECT_EQ(parsed.options->model, "Pixel 7");
    EXPECT_EQ(parsed.options->androidVersion, "14");
    EXPECT_FALSE(parsed.options->charging);
}

// With a budget of 1000, the first 600 pass whole. The next request gets only the remaining 400
// and is marked to drop afterwards. After that the budget is spent and data flows freely.
TEST(FaultStateTest, dropBudgetLetsExactlyTheRemainingBytesPass) {
    FaultState faults;
    // A predicate that always returns false, passed where FaultState asks whether to give up.
    const auto never = [] { return false; };
    faults.setDropAfter(1000);
    auto first = faults.pass(600, never);
    EXPECT_EQ(first.bytes, 600u);
    EXPECT_FALSE(first.dropAfterwards);
    auto second = faults.pass(600, never);
    EXPECT_EQ(second.bytes, 400u);
    EXPECT_TRUE(second.dropAfterwards);
    // Spent: later data passes freely until a new budget is set.
    auto third = faults.pass(600, never);
    EXPECT_EQ(third.bytes, 600u);
    EXPECT_FALSE(third.dropAfterwards);
    // Setting a new budget and then clearing it with nullopt leaves no drop pending.
    faults.setDropAfter(10);
    faults.setDropAfter(std::nullopt);
    EXPECT_FALSE(faults.pass(600, never).dropAfterwards);
}

// Without a rate, chunkLimit returns the requested size unchanged. At 100000 bytes/s the test
// expects 10000-byte pieces. At 100 bytes/s pieces do not shrink below 512.
TEST(FaultStateTest, slowRateCutsDataIntoSmallPieces) {
    FaultState faults;
    EXPECT_EQ(faults.chunkLimit(1 << 20), size_t{1} << 20);
    faults.setRate(100000);
    EXPECT_EQ(faults.chunkLimit(1 << 20), 10000u);
    faults.setRate(100);
    EXPECT_EQ(faults.chunkLimit(1 << 20), 512u);
    faults.setRate(std::nullopt);
    EXPECT_EQ(faults.chunkLimit(4096), 4096u);
}

// When not silent, waitUntilAudible returns true at once, whatever the predicate says. When
// silent, it keeps checking the predicate and returns false once it says to give up, which here is
// on the third check.
TEST(FaultStateTest, silenceHoldsWaitersUntilAbandoned) {
    FaultState faults;
    EXPECT_TRUE(faults.waitUntilAudible([] { return false; }));
    faults.setSilent(true);
    int checks = 0;
    EXPECT_FALSE(faults.waitUntilAudible([&] { return ++checks > 2; }));
    faults.setSilent(false);
    EXPECT_TRUE(faults.waitUntilAudible([] { return true; }));
}

// Builds a write message with both stream ids set to 1 and the given payload, for feeding
// LinkLine.
ADBMessage written(const std::string& payload) {
    return {commandWrite, 1, 1, payload};
}

// The first message is delayed by 100 ms; the second has no delay. takeDue must still yield "slow"
// first, and the line stays busy until handedOn confirms each delivery.
TEST(LinkLineTest, messagesKeepTheirOrderWhenTheLinkIsSwitchedOff) {
    LinkLine line;
    line.carry(written("slow"), LinkSettings{std::chrono::milliseconds(100), 0});
    // The link is off now, yet this one may not overtake the one still on the line.
    line.carry(written("fast"), LinkSettings{});
    EXPECT_FALSE(line.idle());
    const auto first = line.takeDue();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->payload, "slow");
    EXPECT_FALSE(line.idle()) << "a message being handed on still holds the line";
    line.handedOn();
    const auto second = line.takeDue();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->payload, "fast");
    line.handedOn();
    EXPECT_TRUE(line.idle());
}

// carry returns a departure time. Each message is 24 header bytes plus 976 payload bytes, 1000 in
// all. At 1000000 bytes/s that is 1 ms, so the second departure lies at least 1 ms after the
// first.
TEST(LinkLineTest, bandwidthSpacesTheDepartures) {
    LinkLine line;
    const LinkSettings megabytePerSecond{std::chrono::microseconds(0), 1000000};
    // 24 bytes of header and 976 of payload: a millisecond each.
    const auto first = line.carry(written(std::string(976, 'x')), megabytePerSecond);
    const auto second = line.carry(written(std::string(976, 'x')), megabytePerSecond);
    EXPECT_GE(second - first, std::chrono::milliseconds(1));
}

// finish lets a message already on the line still be delivered. stop discards it and leaves the
// line idle with nothing due.
TEST(LinkLineTest, finishingDeliversWhatIsOnTheLineAndStoppingLosesIt) {
    LinkLine finishing;
    finishing.carry(written("in flight"), LinkSettings{std::chrono::milliseconds(20), 0});
    finishing.finish();
    const auto arrived = finishing.takeDue();
    ASSERT_TRUE(arrived);
    EXPECT_EQ(arrived->payload, "in flight");
    finishing.handedOn();
    EXPECT_FALSE(finishing.takeDue());

    LinkLine stopping;
    stopping.carry(written("in flight"), LinkSettings{std::chrono::milliseconds(20), 0});
    stopping.stop();
    EXPECT_FALSE(stopping.takeDue());
    EXPECT_TRUE(stopping.idle());
}

} // namespace
