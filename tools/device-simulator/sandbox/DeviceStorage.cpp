/*
 * Maps device paths onto a storage folder on the host and carries out the file operations the sync
 * service needs there. resolve walks a device path component by component and applies "." and
 * "..". Whenever the path so far lies inside storage and names a symbolic link, resolve reads the
 * link and puts its target back at the front of the unread components, so links are followed in
 * the device's name space rather than the host's. The public operations call resolve first and
 * then act on the location's kind. Storage paths are opened through openBeneath relative to root_,
 * folders above storage get a made-up directory status, and anything else gives ENOENT or EACCES.
 * Every descriptor inside storage is opened from root_, which the constructor opens once.
 */
#include "sandbox/DeviceStorage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace devicesim {

namespace {

// Links are counted across the whole resolution, not per component, so the 41st link followed
// gives ELOOP.
constexpr int maximumLinks = 40; // as the kernel allows in one path

using Components = std::vector<std::string>;

// The device names of the storage folder.
const std::vector<Components> storageMounts = {
    {"sdcard"}, {"storage", "emulated", "0"}, {"storage", "self", "primary"}};

// The folders above the storage mounts and what they contain.
struct FolderAboveStorage {
    // The folder's device path as components; the empty list is the device root.
    Components path;
    // Names listed for the folder; each one is either the folder of another entry or a storage
    // mount.
    std::vector<std::string> children;
};
const std::vector<FolderAboveStorage> foldersAboveStorage = {
    {{}, {"sdcard", "storage"}},
    {{"storage"}, {"emulated", "self"}},
    {{"storage", "emulated"}, {"0"}},
    {{"storage", "self"}, {"primary"}},
};

// Splits on '/' and drops empty pieces, so repeated, leading and trailing slashes vanish: "/a//b/"
// gives [a, b], and "" or "/" gives an empty deque. It returns a deque so that resolve can push a
// link's expansion at the front.
std::deque<std::string> split(std::string_view path) {
    std::deque<std::string> pieces;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = path.find('/', start);
        // When slash is npos, slash - start is still huge, so substr takes the rest of the path.
        const std::string_view piece = path.substr(start, slash - start);
        if (!piece.empty()) {
            pieces.emplace_back(piece);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return pieces;
}

// Gives the absolute device form: [storage, emulated] becomes "/storage/emulated", and no
// components become "/".
std::string joined(const Components& components) {
    std::string path;
    for (const auto& component : components) {
        path += "/" + component;
    }
    return path.empty() ? "/" : path;
}

// Gives the relative form for openat2 beneath root_: [a, b] becomes "a/b", and no components
// become "." so that the root itself is opened.
std::string relativePath(const Components& components) {
    std::string path;
    for (const auto& component : components) {
        path += (path.empty() ? "" : "/") + component;
    }
    return path.empty() ? "." : path;
}

// The part of a device path inside the storage folder, when it lies there.
bool storageComponents(const Components& devicePath, Components& inside) {
    // Mounts are tried in list order and the first one that prefixes the path wins. A path equal
    // to a mount yields an empty inside, meaning the storage root itself. Example: [storage,
    // emulated, 0, DCIM] gives [DCIM].
    for (const auto& mount : storageMounts) {
        if (devicePath.size() >= mount.size() &&
            std::equal(mount.begin(), mount.end(), devicePath.begin())) {
            inside.assign(devicePath.begin() + static_cast<long>(mount.size()), devicePath.end());
            return true;
        }
    }
    return false;
}

// Only an exact match counts; the pointer returned points into the static table and stays valid
// for the program's lifetime.
const FolderAboveStorage* folderAboveStorage(const Components& devicePath) {
    for (const auto& folder : foldersAboveStorage) {
        if (folder.path == devicePath) {
            return &folder;
        }
    }
    return nullptr;
}

// Opens path relative to folder without leaving it: RESOLVE_BENEATH rejects absolute paths and any
// '..' that climbs out, and no symbolic or magic link is followed. It retries while interrupted
// and returns -1 with errno set on failure.
int openat2Beneath(int folder, const std::string& path, int flags) {
    open_how how{};
    how.flags = static_cast<uint64_t>(flags | O_CLOEXEC);
    // openat2 rejects a nonzero mode unless a file may be created, so the mode is set only
    // together with O_CREAT.
    how.mode = (flags & O_CREAT) ? 0666 : 0;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    long fd;
    do {
        fd = ::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how);
    } while (fd < 0 && errno == EINTR);
    return static_cast<int>(fd);
}

// Opened without blocking, so that a named pipe or a device in the storage folder cannot hang
// the service; only regular files are read or written, as nothing else belongs in storage.
UniqueFd onlyRegularFile(UniqueFd file, int& error) {
    struct stat info {};
    // An invalid descriptor passes through untouched, so the error already set by the open that
    // produced it is kept.
    if (!file.valid()) {
        return file;
    }
    if (::fstat(file.get(), &info) != 0) {
        error = errno;
        return {};
    }
    if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
        return {};
    }
    // Pipes, sockets and devices are refused with EINVAL. On success O_NONBLOCK is cleared, so
    // that later reads and writes block normally.
    if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
        return {};
    }
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

} // namespace

// root_ is an O_PATH handle that serves only as the base for openat2 and fstatat. The probe opens
// the root through openat2 itself, so a kernel without that call is reported here rather than on
// the first request; a failed probe still leaves root_ open.
DeviceStorage::DeviceStorage(const std::string& root, std::string& error) {
    root_.reset(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root_.valid()) {
        error = "cannot open " + root + ": " + std::strerror(errno);
        return;
    }
    int probeError = 0;
    if (!openBeneath({}, O_PATH | O_DIRECTORY, probeError).valid()) {
        error = std::string("openat2 is not available: ") + std::strerror(probeError);
    }
}

// Keeps a queue of unread components and a list of the components resolved so far; ".." pops one
// resolved component and stops at the device root. Only components inside storage are checked for
// links, and the final one only when followFinalLink is set. A relative target replaces the link's
// own component, while an absolute target restarts from the root. Example: in /sdcard/a, where a
// links to ../b, the path becomes /sdcard/../b and then /b.
DeviceLocation DeviceStorage::resolve(std::string_view devicePath, bool followFinalLink) const {
    std::deque<std::string> pending = split(devicePath);
    Components resolved;
    int links = 0;
    DeviceLocation location;
    while (!pending.empty()) {
        std::string component = std::move(pending.front());
        pending.pop_front();
        if (component == ".") {
            continue;
        }
        if (component == "..") {
            if (!resolved.empty()) {
                resolved.pop_back();
            }
            continue;
        }
        resolved.push_back(std::move(component));
        Components inside;
        // A path equal to a mount is the storage root and is never read as a link.
        if (!storageComponents(resolved, inside) || inside.empty() ||
            (pending.empty() && !followFinalLink)) {
            continue;
        }
        const FileStatus found = statusInStorage(inside);
        if (found.error != 0 || !S_ISLNK(found.info.st_mode)) {
            continue; // a missing item: the rest of the path is taken as it is written
        }
        if (++links > maximumLinks) {
            location.error = ELOOP;
            break;
        }
        int folderError = 0;
        // The link is read through its parent folder opened beneath root_, so a link placed in a
        // parent after it was resolved makes that open fail.
        Components parent(inside.begin(), inside.end() - 1);
        UniqueFd folder = openBeneath(parent, O_PATH | O_DIRECTORY, folderError);
        char target[4096];
        const ssize_t length = folder.valid() ? ::readlinkat(folder.get(), inside.back().c_str(),
                                                             target, sizeof target)
                                              : -1;
        // A target that fills the whole buffer may have been cut short, so it counts as too long;
        // an empty target also ends resolution, with ENAMETOOLONG.
        if (length <= 0 || static_cast<size_t>(length) >= sizeof target) {
            location.error = length < 0 ? errno : ENAMETOOLONG;
            break;
        }
        const std::string_view text(target, static_cast<size_t>(length));
        resolved.pop_back();
        // text is not empty here, because length is at least 1.
        if (text.front() == '/') {
            resolved.clear();
        }
        auto expansion = split(text);
        pending.insert(pending.begin(), expansion.begin(), expansion.end());
    }
    // After an error the partly resolved path and its kind are still filled in, so callers check
    // error first.
    location.devicePath = joined(resolved);
    location.deviceComponents = resolved;
    if (storageComponents(resolved, location.components)) {
        location.kind = DeviceLocation::Kind::storage;
    } else if (folderAboveStorage(resolved)) {
        location.kind = DeviceLocation::Kind::folderAboveStorage;
    }
    return location;
}

// With followFinalLink false the last component gets lstat-like results. Folders above storage
// report the storage root's times with a fixed directory mode, and every other device path gives
// ENOENT.
FileStatus DeviceStorage::status(std::string_view devicePath, bool followFinalLink) const {
    const DeviceLocation location = resolve(devicePath, followFinalLink);
    if (location.error != 0) {
        return {location.error, {}};
    }
    switch (location.kind) {
    case DeviceLocation::Kind::storage:
        return statusInStorage(location.components);
    case DeviceLocation::Kind::folderAboveStorage:
        return folderAboveStorageStatus();
    case DeviceLocation::Kind::elsewhere:
        break;
    }
    return {ENOENT, {}};
}

// Entries are statted without following links, so a link shows as a link. For a folder above
// storage the listing is made up: ".", ".." and its children, all with the same status.
std::vector<DirectoryEntry> DeviceStorage::list(std::string_view devicePath, int& error) const {
    std::vector<DirectoryEntry> entries;
    const DeviceLocation location = resolve(devicePath, true);
    error = location.error;
    if (error != 0) {
        return entries;
    }
    if (location.kind == DeviceLocation::Kind::folderAboveStorage) {
        entries.push_back({".", folderAboveStorageStatus()});
        entries.push_back({"..", folderAboveStorageStatus()});
        // The lookup cannot give null here, because resolve set this kind only after the same
        // lookup on the same components succeeded.
        for (const auto& child : folderAboveStorage(location.deviceComponents)->children) {
            entries.push_back({child, folderAboveStorageStatus()});
        }
        return entries;
    }
    if (location.kind == DeviceLocation::Kind::elsewhere) {
        error = ENOENT;
        return entries;
    }
    // The folder is opened O_RDONLY rather than O_PATH because fdopendir needs a readable
    // descriptor.
    UniqueFd folder = openBeneath(location.components, O_RDONLY | O_DIRECTORY, error);
    if (!folder.valid()) {
        return entries;
    }
    DIR* stream = ::fdopendir(folder.get());
    if (!stream) {
        error = errno;
        return entries;
    }
    // The DIR stream now owns the descriptor and closedir closes it; until then folderFd stays
    // usable for fstatat.
    const int folderFd = folder.release();
    while (const dirent* entry = ::readdir(stream)) {
        DirectoryEntry item{entry->d_name, {}};
        // An entry that vanishes between readdir and fstatat is still listed, carrying its errno.
        if (::fstatat(folderFd, entry->d_name, &item.status.info, AT_SYMLINK_NOFOLLOW) != 0) {
            item.status.error = errno;
        }
        entries.push_back(std::move(item));
    }
    ::closedir(stream);
    return entries;
}

// The final link is followed. A path ending at a directory opens, and then onlyRegularFile rejects
// it with EISDIR.
UniqueFd DeviceStorage::openForReading(std::string_view devicePath, int& error) const {
    const DeviceLocation location = resolve(devicePath, true);
    error = location.error;
    if (error != 0) {
        return {};
    }
    switch (location.kind) {
    case DeviceLocation::Kind::storage:
        return onlyRegularFile(openBeneath(location.components, O_RDONLY | O_NONBLOCK, error),
                               error);
    case DeviceLocation::Kind::folderAboveStorage:
        error = EACCES;
        return {};
    case DeviceLocation::Kind::elsewhere:
        break;
    }
    error = ENOENT;
    return {};
}

// The final link is followed, so a push to a link writes the link's target. The storage root
// itself cannot be a file, hence EISDIR. The file is opened with O_NOFOLLOW relative to the last
// folder that makeFolders made, so a link placed there after resolution makes the open fail
// instead of being followed.
CreatedFile DeviceStorage::createFile(std::string_view devicePath, mode_t mode, int& error) const {
    CreatedFile created;
    const DeviceLocation location = resolve(devicePath, true);
    error = location.error;
    if (error != 0) {
        return created;
    }
    if (location.kind != DeviceLocation::Kind::storage) {
        error = EACCES; // the rest of the phone is not the shell user's to write
        return created;
    }
    if (location.components.empty()) {
        error = EISDIR;
        return created;
    }
    created.folder =
        makeFolders(Components(location.components.begin(), location.components.end() - 1), error);
    if (!created.folder.valid()) {
        return created;
    }
    created.name = location.components.back();
    UniqueFd file(::openat(created.folder.get(), created.name.c_str(),
                           O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                           mode & 0777));
    if (!file.valid()) {
        // onlyRegularFile passes the invalid descriptor straight through, so this errno is the one
        // the caller sees.
        error = errno;
    }
    created.file = onlyRegularFile(std::move(file), error);
    if (!created.file.valid()) {
        // Nothing was written: whatever is there stays, and a failed push must not remove it.
        created.folder.reset();
        created.name.clear();
    }
    return created;
}

// The final component is not followed, so an existing link at the path is replaced rather than its
// target. Anything there other than a folder is removed first, because symlinkat does not
// overwrite; a folder stays, and symlinkat then fails with EEXIST. Returns 0 or an errno value.
int DeviceStorage::createSymbolicLink(std::string_view devicePath, const std::string& target,
                                      time_t modificationTime) const {
    const DeviceLocation location = resolve(devicePath, false);
    if (location.error != 0) {
        return location.error;
    }
    if (location.kind != DeviceLocation::Kind::storage) {
        return EACCES;
    }
    if (location.components.empty()) {
        return EEXIST;
    }
    int error = 0;
    UniqueFd folder =
        makeFolders(Components(location.components.begin(), location.components.end() - 1), error);
    if (!folder.valid()) {
        return error;
    }
    const std::string& name = location.components.back();
    struct stat existing {};
    if (::fstatat(folder.get(), name.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0 &&
        !S_ISDIR(existing.st_mode)) {
        ::unlinkat(folder.get(), name.c_str(), 0);
    }
    if (::symlinkat(target.c_str(), folder.get(), name.c_str()) != 0) {
        return errno;
    }
    // Both the access and modification times are set to the given time, and AT_SYMLINK_NOFOLLOW
    // stamps the link itself. A failure of utimensat is ignored and the call still returns 0.
    const timespec times[2] = {{modificationTime, 0}, {modificationTime, 0}};
    ::utimensat(folder.get(), name.c_str(), times, AT_SYMLINK_NOFOLLOW);
    return 0;
}

// error is set only on failure and left as it was otherwise; an invalid UniqueFd is returned then.
UniqueFd DeviceStorage::openBeneath(const Components& components, int flags, int& error) const {
    const int fd = openat2Beneath(root_.get(), relativePath(components), flags);
    if (fd < 0) {
        // A link met here appeared after resolution; refuse rather than follow it.
        error = errno;
    }
    return UniqueFd(fd);
}

// Empty components stat root_ itself through AT_EMPTY_PATH. Otherwise the parent is opened beneath
// root_ and the last component is statted without following links; when the parent cannot be
// opened, the error comes from openBeneath and info stays zeroed.
FileStatus DeviceStorage::statusInStorage(const Components& components) const {
    FileStatus result;
    if (components.empty()) {
        if (::fstatat(root_.get(), "", &result.info, AT_EMPTY_PATH) != 0) {
            result.error = errno;
        }
        return result;
    }
    UniqueFd folder = openBeneath(Components(components.begin(), components.end() - 1),
                                  O_PATH | O_DIRECTORY, result.error);
    if (folder.valid() && ::fstatat(folder.get(), components.back().c_str(), &result.info,
                                    AT_SYMLINK_NOFOLLOW) != 0) {
        result.error = errno;
    }
    return result;
}

// Takes the storage root's times and size, but always reports a root-owned directory with mode
// 0755; the error of that stat is kept.
FileStatus DeviceStorage::folderAboveStorageStatus() const {
    FileStatus result = statusInStorage({});
    result.info.st_mode = S_IFDIR | 0755;
    result.info.st_uid = 0;
    result.info.st_gid = 0;
    return result;
}

// Walks from the root one component at a time, creates each folder with mode 0775 when it is
// missing, and opens it beneath the current one with links refused. A component that exists as a
// file or a link therefore fails with errno. Returns an O_PATH handle to the last folder, or a
// fresh handle to the root when components is empty.
UniqueFd DeviceStorage::makeFolders(const Components& components, int& error) const {
    UniqueFd current = openBeneath({}, O_PATH | O_DIRECTORY, error);
    for (const auto& component : components) {
        if (!current.valid()) {
            break;
        }
        if (::mkdirat(current.get(), component.c_str(), 0775) != 0 && errno != EEXIST) {
            error = errno;
            return {};
        }
        const int next = openat2Beneath(current.get(), component, O_PATH | O_DIRECTORY);
        if (next < 0) {
            error = errno;
            return {};
        }
        current.reset(next);
    }
    return current;
}

} // namespace devicesim
