#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace foundation {

namespace {

Error systemError(const std::string& what, const std::string& path, int code) {
    return failure(what + " " + path + ": " + std::strerror(code));
}

}  // namespace

Status writeFileAtomically(const std::string& path, const std::string& contents, unsigned mode) {
    std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string temp = path + ".tmp." + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0) return systemError("cannot create", temp, errno);
    ::fchmod(fd, mode);  // the umask must not widen or narrow the mode asked for
    const char* data = contents.data();
    size_t left = contents.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            return systemError("cannot write", temp, code);
        }
        data += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) {
        int code = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return systemError("cannot flush", temp, code);
    }
    if (::close(fd) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return systemError("cannot close", temp, code);
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return systemError("cannot replace", path, code);
    }
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

Result<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return systemError("cannot open", path, errno);
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return failure("cannot read " + path);
    return out.str();
}

}  // namespace foundation
