/*
 * Builds the /system folder in a fresh temporary directory and keeps its state files current. The
 * constructor lays out empty placeholders for the shell, toybox and busybox, links each applet to
 * its program, and adds the command scripts, the /etc files, build.prop and a first battery file.
 * After that, the setters rewrite single state files while holding mutex_. Every file goes through
 * writeFile(), which writes a .new sibling and renames it over the target. The destructor removes
 * the whole tree.
 */
#include "userland/SystemImage.h"

#include "DeviceIdentity.h"
#include "userland/DeviceCommandScripts.h"
#include "userland/PhoneUserland.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace devicesim {

namespace {
// Battery status codes of Android's BatteryManager.
constexpr int statusCharging = 2;
constexpr int statusDischarging = 3;
constexpr int statusFull = 5;
} // namespace

SystemImage::SystemImage(const DeviceIdentity& identity, const PhoneUserland& userland,
                         int batteryLevel, bool charging, std::string& error)
    : batteryLevel_(batteryLevel), charging_(charging) {
    // An empty TMPDIR is treated the same as an unset one.
    const char* temporary = std::getenv("TMPDIR");
    std::string pattern =
        std::string(temporary && *temporary ? temporary : "/tmp") + "/pavrel-device-sim-XXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern becomes the created path. If it fails,
    // path_ stays empty and the destructor removes nothing.
    if (!::mkdtemp(pattern.data())) {
        error = "cannot create a temporary folder: " + std::string(std::strerror(errno));
        return;
    }
    path_ = pattern;
    // A failure here returns with path_ already set, so the destructor still removes the partial
    // tree.
    for (const char* folder : {"/bin", "/etc"}) {
        if (::mkdir((path_ + folder).c_str(), 0755) != 0) {
            error = "cannot create " + path_ + folder + ": " + std::strerror(errno);
            return;
        }
    }
    ::chmod(path_.c_str(), 0755);
    // The && chain short-circuits: after the first failed write, no later file or link is
    // attempted, although the loops still run through their entries.
    bool written = writeFile("bin/sh", "", 0755) && writeFile("bin/toybox", "", 0755) &&
                   (userland.busybox.empty() || writeFile("bin/busybox", "", 0755));
    for (const auto& applet : userland.applets) {
        // tar is left out for identities whose phone has no tar.
        if (applet.name == "tar" && !identity.hasTar()) {
            continue;
        }
        // The link target is relative, so bin/ls resolves to the placeholder bin/toybox in the
        // same folder.
        written = written && writeLink("bin/" + applet.name, applet.program);
    }
    // Our commands replace applets of the same name (df); head only where it lacks -c, find only
    // where it lacks -printf.
    for (const auto& [name, script] : deviceCommandScripts()) {
        // Scripts are written after the links, so the rename in writeFile replaces any link of the
        // same name, such as bin/df.
        if ((name == "head" && identity.hasHeadByteCount()) ||
            (name == "find" && identity.hasFindPrintf())) {
            continue;
        }
        written = written && writeFile("bin/" + name, script, 0755);
    }
    // /etc leads here, as on a phone. The host's C library names users from these; Android's
    // does so without files.
    written =
        written &&
        writeFile("etc/passwd",
                  "root:x:0:0::/:/system/bin/sh\nshell:x:2000:2000::/:/system/bin/sh\n", 0644) &&
        writeFile("etc/group", "root:x:0:\nshell:x:2000:\n", 0644);
    // Produces one name=value line per property, in the order systemProperties() yields them.
    std::string properties;
    for (const auto& [name, value] : identity.systemProperties()) {
        properties += name + "=" + value + "\n";
    }
    written = written && writeFile("build.prop", properties, 0644);
    // Always written, even after earlier failures, and its own success is not counted in written.
    writeBattery();
    if (!written) {
        error = "cannot write the phone's commands into " + path_;
    }
}

// Removes everything under path_, and any errors are ignored.
SystemImage::~SystemImage() {
    if (!path_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

void SystemImage::setBatteryLevel(int level) {
    // Both setters hold mutex_ because writeBattery() reads both fields to build a single file.
    std::lock_guard lock(mutex_);
    batteryLevel_ = level;
    writeBattery();
}

void SystemImage::setCharging(bool charging) {
    std::lock_guard lock(mutex_);
    charging_ = charging;
    writeBattery();
}

void SystemImage::setStorageReport(std::optional<StorageReport> report) {
    std::lock_guard lock(mutex_);
    if (!report) {
        ::unlink((path_ + "/storage").c_str());
        return;
    }
    // In the 1K-block columns of df; the percentage used is rounded up, as df does.
    const uint64_t totalBlocks = report->totalBytes / 1024;
    const uint64_t freeBlocks = report->freeBytes / 1024;
    const uint64_t usedBlocks = totalBlocks - freeBlocks;
    const uint64_t percent =
        totalBlocks == 0 ? 0 : (usedBlocks * 100 + totalBlocks - 1) / totalBlocks;
    writeFile("storage",
              "total_blocks=" + std::to_string(totalBlocks) + "\nused_blocks=" +
                  std::to_string(usedBlocks) + "\nfree_blocks=" + std::to_string(freeBlocks) +
                  "\npercent=" + std::to_string(percent) + "\n",
              0644);
}

void SystemImage::setWifiAddress(std::optional<WifiAddress> address) {
    std::lock_guard lock(mutex_);
    if (!address) {
        ::unlink((path_ + "/wifi").c_str());
        return;
    }
    const uint32_t hostBits =
        address->prefixLength >= 32 ? 0 : 0xffffffffu >> address->prefixLength;
    auto dotted = [](uint32_t value) {
        // htonl is needed because inet_ntop reads an in_addr in network byte order, while the
        // address is held in host order.
        in_addr raw{htonl(value)};
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &raw, text, sizeof text);
        return std::string(text);
    };
    writeFile("wifi",
              "address=" + dotted(address->address) +
                  "\nprefix=" + std::to_string(address->prefixLength) +
                  "\nbroadcast=" + dotted(address->address | hostBits) + "\n",
              0644);
}

void SystemImage::writeBattery() {
    // Not charging means discharging at any level. Charging at level 100 or above means full;
    // otherwise it means charging.
    const int status = !charging_             ? statusDischarging
                       : batteryLevel_ >= 100 ? statusFull
                                              : statusCharging;
    writeFile("battery",
              "level=" + std::to_string(batteryLevel_) + "\nstatus=" + std::to_string(status) +
                  "\nplugged=" + (charging_ ? "usb" : "none") + "\n",
              0644);
}

bool SystemImage::writeLink(const std::string& name, const std::string& target) {
    const std::string path = path_ + "/" + name;
    ::unlink(path.c_str());
    return ::symlink(target.c_str(), path.c_str()) == 0;
}

bool SystemImage::writeFile(const std::string& name, const std::string& content, unsigned mode) {
    const std::string target = path_ + "/" + name;
    // The staged file sits in the same folder, so rename swaps it in whole and a reader sees
    // either the old content or the new, never a mix.
    const std::string staged = target + ".new";
    {
        std::ofstream out(staged, std::ios::binary | std::ios::trunc);
        out << content;
        // A failed open or write shows up here, and the staged file is left behind.
        if (!out.flush()) {
            return false;
        }
    }
    // The mode is set before the rename, so the target never appears with the default permissions.
    return ::chmod(staged.c_str(), mode) == 0 && ::rename(staged.c_str(), target.c_str()) == 0;
}

} // namespace devicesim
