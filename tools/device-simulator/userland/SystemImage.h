// The folder mounted read-only at /system in the phone's shell: the phone's own commands in
// bin/ (toybox's applets as links to it, the shell and our stand-ins for Android's services),
// etc/ (the shell's /etc), build.prop for getprop, and the battery and storage state that dumpsys
// and df report, and the Wi-Fi address that ip shows.
// The state files are replaced whole, so a command never reads half an update.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace devicesim {

struct DeviceIdentity;
struct PhoneUserland;

struct WifiAddress {
    uint32_t address = 0; // IPv4, host order
    unsigned prefixLength = 0;
};

struct StorageReport {
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
};

class SystemImage {
public:
    // Creates the folder in the temporary directory; `error` is set when that fails. The
    // userland's binaries are not copied: bin/ holds empty files for the sandbox to bind them on.
    SystemImage(const DeviceIdentity& identity, const PhoneUserland& userland, int batteryLevel,
                bool charging, std::string& error);
    ~SystemImage();
    SystemImage(const SystemImage&) = delete;
    SystemImage& operator=(const SystemImage&) = delete;

    const std::string& path() const { return path_; }

    void setBatteryLevel(int level);
    void setCharging(bool charging);
    // Nothing: df reports the host's real figures.
    void setStorageReport(std::optional<StorageReport> report);
    // Nothing: the phone has no Wi-Fi, and ip knows no wlan0.
    void setWifiAddress(std::optional<WifiAddress> address);

private:
    bool writeFile(const std::string& name, const std::string& content, unsigned mode);
    bool writeLink(const std::string& name, const std::string& target);
    void writeBattery();

    std::mutex mutex_;
    std::string path_;
    int batteryLevel_ = 0;
    bool charging_ = false;
};

} // namespace devicesim
