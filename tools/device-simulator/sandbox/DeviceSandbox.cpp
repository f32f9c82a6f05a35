/*
 * Builds the bubblewrap command line for one command in the phone's shell. bwrap applies its
 * options in order, so the tmpfs root comes first, then the host library folders and the read-only
 * /system, then the shell and toybox bound onto files inside that /system, then /proc, /dev, /tmp
 * and the storage folders. The environment is then cleared and set to a phone's, and the list ends
 * with the shell and, if given, its -c command. launcherEnvironment gives bwrap itself nothing but
 * a PATH.
 */
#include "sandbox/DeviceSandbox.h"

#include "userland/PhoneUserland.h"

#include <sys/stat.h>
#include <unistd.h>

namespace devicesim {

namespace {

// Android 14's PATH; the folders a phone has beyond /system/bin are simply absent here.
constexpr const char* shellPath =
    "/product/bin:/apex/com.android.runtime/bin:/apex/com.android.art/bin:/system_ext/bin:"
    "/system/bin:/system/xbin:/odm/bin:/vendor/bin:/vendor/xbin";

// Android's shell user.
constexpr const char* shellUserId = "2000";

// Host folders with the libraries mksh, toybox and busybox load, and nothing of the host's
// programs. On merged-/usr systems the top-level ones are symbolic links into /usr and are
// recreated as such; real folders are bound read-only.
const std::vector<std::string> libraryFolders = {"usr/lib", "usr/lib32", "usr/lib64", "usr/libx32",
                                                 "lib",     "lib32",     "lib64",     "libx32"};

// Recreates one host folder at the same place: a symbolic link becomes --symlink with its target
// as read, a real folder a read-only bind; a missing path or any other file type adds nothing.
void appendHostFolder(std::vector<std::string>& arguments, const std::string& name) {
    const std::string path = "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return;
    }
    if (S_ISLNK(info.st_mode)) {
        char target[4096];
        // readlink does not terminate the text, so the string is built from the returned length; a
        // relative target stays relative and resolves from the link's own folder inside the
        // sandbox.
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
        // A failed or empty readlink adds nothing for this folder.
        if (length > 0) {
            arguments.insert(arguments.end(),
                             {"--symlink", std::string(target, static_cast<size_t>(length)), path});
        }
    } else if (S_ISDIR(info.st_mode)) {
        arguments.insert(arguments.end(), {"--ro-bind", path, path});
    }
}

} // namespace

// Only the three binary paths are copied from `userland`; the reference is not kept.
DeviceSandbox::DeviceSandbox(std::string bubblewrap, std::string storageRoot,
                             std::string systemFolder, const PhoneUserland& userland, bool binLink)
    : bubblewrap_(std::move(bubblewrap)), storageRoot_(std::move(storageRoot)),
      systemFolder_(std::move(systemFolder)), shell_(userland.shell), toybox_(userland.toybox),
      busybox_(userland.busybox), binLink_(binLink) {}

// The empty tmpfs root must precede everything placed in it; the /etc link resolves only once
// /system is bound below. --die-with-parent ends bwrap and the shell with the simulator.
std::vector<std::string> DeviceSandbox::commandLine(const std::string& command,
                                                    const std::string& terminalType) const {
    // A user namespace makes the shell an unprivileged user inside: it cannot remount the
    // read-only host folders, whatever user the simulator runs as.
    std::vector<std::string> arguments = {bubblewrap_,         "--unshare-user", "--uid",
                                          shellUserId,         "--gid",          shellUserId,
                                          "--unshare-pid",     "--unshare-ipc",  "--unshare-net",
                                          "--unshare-uts",     "--hostname",     "localhost",
                                          "--die-with-parent", "--tmpfs",        "/",
                                          "--symlink",         "/system/etc",    "/etc"};
    // Done before /system so the libraries the shell loads are present at their host paths.
    for (const auto& folder : libraryFolders) {
        appendHostFolder(arguments, folder);
    }
    // sh and toybox go onto files inside the /system mount, so they must come after it; bound
    // earlier they would be hidden by it.
    arguments.insert(arguments.end(),
                     {"--ro-bind", systemFolder_, "/system", "--ro-bind", shell_, "/system/bin/sh",
                      "--ro-bind", toybox_, "/system/bin/toybox"});
    // An empty busybox path leaves it out.
    if (!busybox_.empty()) {
        arguments.insert(arguments.end(), {"--ro-bind", busybox_, "/system/bin/busybox"});
    }
    // Without binLink_ the sandbox has no /bin.
    if (binLink_) {
        arguments.insert(arguments.end(), {"--symlink", "/system/bin", "/bin"});
    }
    // Each --perms applies only to the next --dir; /storage and /storage/emulated are made before
    // the storage folder is bound under them. The same host folder is bound writable at both
    // /storage/emulated/0 and /sdcard, so they show the same files. --clearenv drops
    // launcherEnvironment's PATH before the phone's variables are set.
    arguments.insert(arguments.end(), {"--proc",
                                       "/proc",
                                       "--dev",
                                       "/dev",
                                       "--tmpfs",
                                       "/tmp",
                                       "--perms",
                                       "0755",
                                       "--dir",
                                       "/storage",
                                       "--perms",
                                       "0755",
                                       "--dir",
                                       "/storage/emulated",
                                       "--bind",
                                       storageRoot_,
                                       "/storage/emulated/0",
                                       "--bind",
                                       storageRoot_,
                                       "/sdcard",
                                       "--perms",
                                       "0755",
                                       "--dir",
                                       "/storage/self",
                                       "--symlink",
                                       "/storage/emulated/0",
                                       "/storage/self/primary",
                                       "--perms",
                                       "0771",
                                       "--dir",
                                       "/data/local/tmp",
                                       "--clearenv",
                                       "--setenv",
                                       "PATH",
                                       shellPath,
                                       "--setenv",
                                       "HOME",
                                       "/",
                                       "--setenv",
                                       "LANG",
                                       "C.UTF-8",
                                       "--setenv",
                                       "TMPDIR",
                                       "/data/local/tmp",
                                       "--setenv",
                                       "EXTERNAL_STORAGE",
                                       "/sdcard",
                                       "--setenv",
                                       "ANDROID_DATA",
                                       "/data",
                                       "--setenv",
                                       "ANDROID_ROOT",
                                       "/system"});
    // TERM is set only for terminal sessions; an empty terminalType leaves it unset.
    if (!terminalType.empty()) {
        arguments.insert(arguments.end(), {"--setenv", "TERM", terminalType});
    }
    // Everything after /system/bin/sh goes to the shell rather than to bwrap.
    arguments.insert(arguments.end(), {"--chdir", "/", "/system/bin/sh"});
    // Without -c the shell starts interactive.
    if (!command.empty()) {
        arguments.insert(arguments.end(), {"-c", command});
    }
    return arguments;
}

// bwrap starts with only this PATH; the shell's variables come from the --clearenv and --setenv
// options in commandLine.
std::vector<std::string> DeviceSandbox::launcherEnvironment() const {
    return {"PATH=/usr/sbin:/usr/bin:/sbin:/bin"};
}

} // namespace devicesim
