/*
 * Finds mksh, toybox and busybox on the host's PATH and decides which program provides each
 * Android applet. Every name in androidApplets goes to toybox if toybox lists it, else to busybox
 * if busybox lists it, and is dropped otherwise. Each list comes from running the binary and
 * splitting its output into whitespace-separated words, so any word it prints counts as a listed
 * name. Only names in androidApplets are ever looked up, though.
 */
#include "userland/PhoneUserland.h"

#include "posix/ChildProcess.h"

#include <cstdlib>
#include <set>
#include <sstream>
#include <unistd.h>

namespace devicesim {

// The order of this list becomes the order of the applets that findPhoneUserland() finds.
const std::vector<std::string> androidApplets = {
    "acpi",     "base64",    "basename",   "bc",         "blkdiscard",  "blkid",
    "blockdev", "brctl",     "cal",        "cat",        "chattr",      "chcon",
    "chgrp",    "chmod",     "chown",      "chroot",     "chrt",        "cksum",
    "clear",    "cmp",       "comm",       "cp",         "cpio",        "cut",
    "date",     "dd",        "devmem",     "df",         "diff",        "dirname",
    "dmesg",    "dos2unix",  "du",         "echo",       "egrep",       "env",
    "expand",   "expr",      "fallocate",  "false",      "fgrep",       "file",
    "find",     "flock",     "fmt",        "free",       "freeramdisk", "fsfreeze",
    "fsync",    "getconf",   "getenforce", "getfattr",   "getopt",      "grep",
    "groups",   "gunzip",    "gzip",       "head",       "help",        "hostname",
    "hwclock",  "i2cdetect", "i2cdump",    "i2cget",     "i2cset",      "iconv",
    "id",       "ifconfig",  "inotifyd",   "insmod",     "install",     "ionice",
    "iorenice", "iotop",     "kill",       "killall",    "ln",          "load_policy",
    "log",      "logname",   "losetup",    "ls",         "lsattr",      "lsmod",
    "lsof",     "lspci",     "lsusb",      "makedevs",   "md5sum",      "microcom",
    "mkdir",    "mkfifo",    "mknod",      "mkswap",     "mktemp",      "modinfo",
    "modprobe", "more",      "mount",      "mountpoint", "mv",          "nbd-client",
    "nc",       "netcat",    "netstat",    "nice",       "nl",          "nohup",
    "nproc",    "nsenter",   "od",         "partprobe",  "paste",       "patch",
    "pgrep",    "pidof",     "ping",       "ping6",      "pivot_root",  "pkill",
    "pmap",     "printenv",  "printf",     "prlimit",    "ps",          "pwd",
    "pwdx",     "readelf",   "readlink",   "realpath",   "renice",      "restorecon",
    "rev",      "rfkill",    "rm",         "rmdir",      "rmmod",       "rtcwake",
    "runcon",   "sed",       "sendevent",  "seq",        "setenforce",  "setfattr",
    "setsid",   "sha1sum",   "sha224sum",  "sha256sum",  "sha384sum",   "sha512sum",
    "sleep",    "sort",      "split",      "stat",       "strings",     "stty",
    "swapoff",  "swapon",    "sync",       "sysctl",     "tac",         "tail",
    "tar",      "taskset",   "tee",        "test",       "time",        "timeout",
    "top",      "touch",     "tr",         "traceroute", "traceroute6", "true",
    "truncate", "tty",       "uclampset",  "ulimit",     "umount",      "uname",
    "uniq",     "unix2dos",  "unlink",     "unshare",    "uptime",      "usleep",
    "uudecode", "uuencode",  "uuidgen",    "vconfig",    "vi",          "vmstat",
    "watch",    "wc",        "which",      "whoami",     "xargs",       "xxd",
    "yes",      "zcat",
};

namespace {

// The words a program prints, or nothing when it cannot run.
std::set<std::string> wordsPrintedBy(const std::vector<std::string>& arguments) {
    std::string error;
    // Runs the program with only a fixed PATH in its environment, and with its standard output and
    // error merged into one pipe.
    ChildProcess child =
        startChildProcess(arguments, {"PATH=/usr/bin:/bin"}, ChildStreams::mergedOutput, error);
    if (child.pid < 0) {
        return {};
    }
    // Releases our end of the child's standard input, so a child that reads it gets end of input
    // instead of waiting for us.
    child.input.reset();
    std::string said;
    char buffer[4096];
    ssize_t n;
    // Reads until end of file or a read error, so all output is gathered before the child is
    // waited for. A child that fills the pipe therefore cannot stall against us.
    while ((n = ::read(child.output.get(), buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<size_t>(n));
    }
    // Only a result of 0 from waitForChild counts as success. On any other result all output is
    // thrown away, so a failing program yields an empty set, the same as one that cannot start.
    const bool succeeded = waitForChild(
                               child.pid, [] { return false; }, std::chrono::milliseconds(0)) == 0;
    std::set<std::string> words;
    std::istringstream stream(said);
    for (std::string word; succeeded && stream >> word;) {
        words.insert(word);
    }
    return words;
}

} // namespace

std::string findProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // With no PATH in the environment, a fixed default list of folders is searched instead.
    const std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    size_t start = 0;
    // Using <= lets a trailing colon produce one last empty entry. Example: "/a::/b" gives "/a",
    // "" and "/b", and the empty entry is skipped rather than meaning the current folder.
    while (start <= folders.size()) {
        const size_t end = folders.find(':', start);
        const std::string folder = folders.substr(start, end - start);
        if (!folder.empty()) {
            const std::string candidate = folder + "/" + name;
            // The first executable match wins, in the order of PATH.
            if (::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

PhoneUserland findPhoneUserland(std::string& error) {
    // busybox may be missing; its empty path simply means no busybox applets.
    PhoneUserland userland{findProgram("mksh"), findProgram("toybox"), findProgram("busybox"), {}};
    // Returns early with no applets when either required program is missing.
    if (userland.shell.empty() || userland.toybox.empty()) {
        error = "mksh and toybox must be installed; the phone's shell runs them";
        return userland;
    }
    // Without arguments toybox lists its applets.
    const auto inToybox = wordsPrintedBy({userland.toybox});
    const auto inBusybox = userland.busybox.empty() ? std::set<std::string>()
                                                    : wordsPrintedBy({userland.busybox, "--list"});
    // toybox is preferred, and busybox only fills names that toybox does not list.
    for (const auto& name : androidApplets) {
        if (inToybox.contains(name)) {
            userland.applets.push_back({name, "toybox"});
        } else if (inBusybox.contains(name)) {
            userland.applets.push_back({name, "busybox"});
        }
    }
    // Set when neither program lists any Android applet; the userland is still returned to the
    // caller.
    if (userland.applets.empty()) {
        error = userland.toybox + " lists no applets";
    }
    return userland;
}

} // namespace devicesim
