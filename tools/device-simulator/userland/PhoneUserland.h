// The phone's own programs, taken from the host: Debian's mksh as /system/bin/sh and toybox for
// the applets Android ships. Debian builds toybox without the applets toybox still counts as
// unfinished, some of which Android ships (dd, tr, expr, diff…); busybox stands in for those.
#pragma once

#include <string>
#include <vector>

namespace devicesim {

// The applets of toybox's Android configuration (Android 14), linked in /system/bin.
extern const std::vector<std::string> androidApplets;

struct PhoneUserland {
    std::string shell;   // host path of mksh
    std::string toybox;  // host path of toybox
    std::string busybox; // host path of busybox; empty when it is not installed

    struct Applet {
        std::string name;
        std::string program; // "toybox" or "busybox", the binary beside it in /system/bin
    };
    // The Android applets one of the two provides; an applet neither has is left out.
    std::vector<Applet> applets;
};

// Finds `name` in the folders of PATH; empty when it is not there.
std::string findProgram(const std::string& name);

// Finds the programs and asks toybox and busybox which applets they have. `error` names a
// missing program.
PhoneUserland findPhoneUserland(std::string& error);

} // namespace devicesim
