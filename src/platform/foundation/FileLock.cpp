#include "platform/foundation/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace foundation {

Result<std::optional<FileLock>> FileLock::tryLock(const std::string& path) {
    // Close-on-exec: a child process (the web engine's) must not inherit the
    // lock and keep it after this process has gone.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return failure("cannot open the lock file " + path + ": " + std::strerror(errno));
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        int code = errno;
        ::close(fd);
        if (code == EWOULDBLOCK) return std::optional<FileLock>();
        return failure("cannot lock " + path + ": " + std::strerror(code));
    }
    // The id is a courtesy for the message of whoever comes next; the lock
    // holds without it.
    std::string id = std::to_string(::getpid()) + "\n";
    bool recorded = ::ftruncate(fd, 0) == 0 &&
                    ::pwrite(fd, id.data(), id.size(), 0) == static_cast<ssize_t>(id.size());
    (void)recorded;
    return std::optional<FileLock>(FileLock(path, fd));
}

pid_t FileLock::holderOf(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[32] = {};
    ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    char* end = nullptr;
    long id = std::strtol(text, &end, 10);
    return end != text && id > 0 ? static_cast<pid_t>(id) : 0;
}

FileLock::FileLock(FileLock&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

FileLock& FileLock::operator=(FileLock&& other) noexcept {
    if (this != &other) {
        release();
        path_ = std::move(other.path_);
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

FileLock::~FileLock() {
    release();
}

void FileLock::release() {
    // Closing the only descriptor of the open file drops the lock. The file
    // stays: removing it would race with a process that has just opened it
    // and is about to lock a name no longer in the folder.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace foundation
