#include "DeviceIdentity.h"

#include <climits>
#include <map>
#include <sys/utsname.h>

namespace devicesim {

namespace {

std::string joined(const std::vector<std::string>& pieces, char separator) {
    std::string text;
    for (const auto& piece : pieces) {
        if (!text.empty()) {
            text.push_back(separator);
        }
        text += piece;
    }
    return text;
}

std::string processorAbi() {
    utsname machine{};
    if (::uname(&machine) == 0 && std::string(machine.machine) == "aarch64") {
        return "arm64-v8a";
    }
    return "x86_64";
}

} // namespace

std::string DeviceIdentity::productName() const {
    std::string name;
    for (char c : model) {
        const bool digitOrLetter = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z');
        if (c >= 'A' && c <= 'Z') {
            name.push_back(static_cast<char>(c - 'A' + 'a'));
        } else {
            name.push_back(digitOrLetter ? c : '_');
        }
    }
    return name.empty() ? "phone" : name;
}

std::string DeviceIdentity::sdkLevel() const {
    static const std::map<std::string, std::string> levels = {
        {"6", "23"},  {"7", "24"},  {"7.1", "25"}, {"8", "26"},  {"8.1", "27"},
        {"9", "28"},  {"10", "29"}, {"11", "30"},  {"12", "31"}, {"13", "33"},
        {"14", "34"}, {"15", "35"}, {"16", "36"},
    };
    const auto found = levels.find(androidVersion);
    return found == levels.end() ? std::string() : found->second;
}

int DeviceIdentity::majorVersion() const {
    int major = 0;
    size_t i = 0;
    for (; i < androidVersion.size() && androidVersion[i] >= '0' && androidVersion[i] <= '9' &&
           major < 1000;
         ++i) {
        major = major * 10 + (androidVersion[i] - '0');
    }
    return i == 0 ? INT_MAX : major;
}

std::vector<std::string> DeviceIdentity::advertisedFeatures() const {
    std::vector<std::string> features = {"stat_v2", "ls_v2", "fixed_push_mkdir",
                                         "fixed_push_symlink_timestamp"};
    if (hasShellProtocol()) {
        features.insert(features.begin(), "shell_v2");
    }
    if (hasSendReceiveV2()) {
        features.insert(features.end(), {"sendrecv_v2", "sendrecv_v2_brotli", "sendrecv_v2_lz4",
                                         "sendrecv_v2_zstd", "sendrecv_v2_dry_run_send"});
    }
    if (hasDelayedAcknowledgements()) {
        features.push_back("delayed_ack");
    }
    return features;
}

std::string DeviceIdentity::connectionBanner() const {
    return "device::ro.product.name=" + productName() + ";ro.product.model=" + model +
           ";ro.product.device=" + productName() + ";features=" + joined(advertisedFeatures(), ',');
}

std::vector<std::pair<std::string, std::string>> DeviceIdentity::systemProperties() const {
    std::vector<std::pair<std::string, std::string>> properties = {
        {"ro.product.model", model},
        {"ro.product.name", productName()},
        {"ro.product.device", productName()},
        {"ro.product.brand", "Pavrel"},
        {"ro.product.manufacturer", "Pavrel"},
        {"ro.product.cpu.abi", processorAbi()},
        {"ro.build.version.release", androidVersion},
    };
    if (!sdkLevel().empty()) {
        properties.emplace_back("ro.build.version.sdk", sdkLevel());
    }
    properties.emplace_back("ro.build.type", "user");
    properties.emplace_back("sys.boot_completed", "1");
    return properties;
}

} // namespace devicesim
