// pavrel-device-sim: a simulated Android phone that the real adb reaches over 127.0.0.1.
#include "DeviceIdentity.h"
#include "Simulator.h"
#include "SimulatorOptions.h"
#include "control/ControlServer.h"
#include "services/PairingService.h"

#include <cstdio>

int main(int argc, char** argv) {
    using namespace devicesim;
    // Skips argv[0], the program's own name.
    const auto parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (parsed.helpRequested) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (!parsed.options) {
        std::fprintf(stderr, "pavrel-device-sim: %s\n%s", parsed.error.c_str(),
                     usageText().c_str());
        // Bad options exit with 2 after printing the error and the usage text.
        return 2;
    }
    const SimulatorOptions& options = *parsed.options;
    // With a command to send, acts only as a client of a running simulator: prints its answer and
    // exits 0 when it was "ok", else 1, without starting a phone.
    if (options.commandToSend) {
        std::string answer;
        const bool accepted =
            sendControlCommand(options.controlPath, *options.commandToSend, answer);
        std::fprintf(accepted ? stdout : stderr, "%s\n", answer.c_str());
        return accepted ? 0 : 1;
    }
    const DeviceIdentity identity{options.model, options.androidVersion};
    PairingService pairing(options.pairingCode, "adb-" + identity.productName() + "-pavrel");
    std::string error;
    // Pairing port 0 starts no pairing service; the service object lives until main returns,
    // across the whole simulator run.
    if (options.pairingPort != 0 && !pairing.start(options.pairingPort, error)) {
        std::fprintf(stderr, "pavrel-device-sim: %s\n", error.c_str());
        return 1;
    }
    // The simulator's own result becomes the exit status.
    return runSimulator(options);
}
