#include "posix/FileDescriptorIO.h"

#include <cerrno>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace devicesim {

namespace {

// Repeats `step` (one read or write of what is left after `done` bytes) until `size` bytes
// have gone through; false on an error or an early end. Interrupted calls are repeated.
template <typename Step> bool repeatUntilAllDone(size_t size, Step step) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = step(done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool readExactly(int fd, char* buffer, size_t size) {
    return repeatUntilAllDone(size,
                              [&](size_t done) { return ::read(fd, buffer + done, size - done); });
}

bool writeAll(int fd, const char* data, size_t size) {
    struct stat info {};
    const bool isSocket = ::fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode);
    return repeatUntilAllDone(size, [&](size_t done) {
        return isSocket ? ::send(fd, data + done, size - done, MSG_NOSIGNAL)
                        : ::write(fd, data + done, size - done);
    });
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        reset(other.release());
    }
    return *this;
}

int UniqueFd::release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    fd_ = fd;
}

} // namespace devicesim
