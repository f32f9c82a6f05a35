// The phone's shell: each command runs under bubblewrap in private namespaces, with a tmpfs root,
// the host's libraries read-only but none of its programs, the storage folder at /sdcard and
// /storage/emulated/0, a private /tmp, and the phone's userland in /system/bin: mksh as sh,
// toybox and its applets, our stand-ins for Android's services. Only the storage folder is
// writable.
#pragma once

#include <string>
#include <vector>

namespace devicesim {

struct PhoneUserland;

class DeviceSandbox {
public:
    // `bubblewrap` is the bwrap executable, `storageRoot` the host folder served as /sdcard,
    // `systemFolder` the host folder mounted read-only at /system, whose bin/ has the files the
    // userland's binaries are bound on. `binLink`: /bin leads to /system/bin, as from Android 10.
    DeviceSandbox(std::string bubblewrap, std::string storageRoot, std::string systemFolder,
                  const PhoneUserland& userland, bool binLink);

    // The command line that runs `command` in the phone's shell (an interactive shell when
    // empty); `terminalType` sets TERM for terminal sessions.
    std::vector<std::string> commandLine(const std::string& command,
                                         const std::string& terminalType) const;
    // The environment bwrap itself starts with (the shell gets its own, set inside).
    std::vector<std::string> launcherEnvironment() const;

private:
    std::string bubblewrap_;
    std::string storageRoot_;
    std::string systemFolder_;
    std::string shell_;
    std::string toybox_;
    std::string busybox_;
    bool binLink_;
};

} // namespace devicesim
