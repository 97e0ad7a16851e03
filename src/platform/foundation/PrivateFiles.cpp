#include "platform/foundation/PrivateFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/foundation/Log.h"

namespace foundation {

namespace {

Error systemError(const std::string& what, const std::string& path, int code) {
    return failure(what + " " + path + ": " + std::strerror(code));
}

std::string octal(unsigned mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777);
    return text;
}

// Narrows the permissions of the open file `fd`, which is `path`.
Status narrowOpen(int fd, const std::string& path, unsigned mode) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) return systemError("cannot inspect", path, errno);
    unsigned current = info.st_mode & 07777;
    unsigned wanted = current & mode;
    if (wanted == current) return {};
    if (::fchmod(fd, wanted) != 0)
        return systemError("cannot restrict the permissions of", path, errno);
    Log::write(path + " was open to others (mode " + octal(current) + "); now " + octal(wanted));
    return {};
}

}  // namespace

Status narrowPermissions(const std::string& path, unsigned mode) {
    // O_PATH cannot fchmod; a plain read-only open works for files and
    // folders alike and refuses a link planted in the file's place.
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return systemError("cannot open", path, errno);
    auto narrowed = narrowOpen(fd, path, mode);
    ::close(fd);
    return narrowed;
}

Status makePrivateDirectory(const std::string& path) {
    std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path() && target.parent_path() != target)
        std::filesystem::create_directories(target.parent_path(), ec);
    if (ec) return failure("cannot create " + target.parent_path().string() + ": " + ec.message());
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return systemError("cannot create", path, errno);
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOTDIR ? failure(path + " is not a directory")
                                : systemError("cannot open", path, errno);
    auto narrowed = narrowOpen(fd, path, 0700);
    ::close(fd);
    return narrowed;
}

Status makePrivateFile(const std::string& path, unsigned mode) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, mode);
    if (fd < 0) return systemError("cannot create", path, errno);
    struct stat info {};
    Status result;
    if (::fstat(fd, &info) != 0)
        result = systemError("cannot inspect", path, errno);
    else if (!S_ISREG(info.st_mode))
        result = failure(path + " is not a regular file");
    else
        result = narrowOpen(fd, path, mode);
    ::close(fd);
    return result;
}

}  // namespace foundation
