/*
 * Writes a file so that it is replaced in one step: the contents go to a temporary file beside it,
 * named from the target and the process id, which is flushed and then renamed over the target. If
 * any step fails, the temporary is removed and the target keeps what it held.
 * removeLeftoverTemporaryFiles recognises the same names (through kTemporaryInfix) to clear the
 * temporaries of writes that never finished. readFile reads a whole file back.
 */
#include "platform/foundation/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/foundation/Log.h"

namespace foundation {

namespace {

// A temporary's name is the target, this infix and a process id: "a.json" written by process 42
// goes through "a.json.tmp.42".
constexpr const char* kTemporaryInfix = ".tmp.";

Error systemError(const std::string& what, const std::string& path, int code) {
    return failure(what + " " + path + ": " + std::strerror(code));
}

// Makes the temporary file afresh. What already stands at its name (a
// leftover of a killed run that had this process id, or something planted)
// is removed first, never written through: a link there would carry the
// contents to its target, a second name of another file would change that
// file too.
int createTemporary(const std::string& temp, unsigned mode) {
    // O_EXCL with O_NOFOLLOW makes the open fail on anything already at the name, a link included,
    // rather than open it.
    const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), flags, mode);
    // Errors other than EEXIST go back as they are, with errno left for the caller's message.
    if (fd >= 0 || errno != EEXIST) return fd;
    if (::unlink(temp.c_str()) != 0) {
        errno = EEXIST;  // a folder, say: the name stays taken
        return -1;
    }
    Log::write("removed " + temp + ", which stood where a temporary file is made");
    return ::open(temp.c_str(), flags, mode);
}

}  // namespace

Status writeFileAtomically(const std::string& path, const std::string& contents, unsigned mode) {
    std::filesystem::path target(path);
    std::error_code ec;
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    std::string temp = temporaryPathFor(path, ::getpid());
    int fd = createTemporary(temp, mode);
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
    // The data must be on disk before the rename makes it the file's, or a crash could leave the
    // target empty or partly written.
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
    // rename swaps the target in one step; when it fails, the old target stays and only the
    // temporary is removed.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int code = errno;
        ::unlink(temp.c_str());
        return systemError("cannot replace", path, code);
    }
    // Syncing the folder makes the rename itself last; failing to open or sync the folder is not
    // reported, since the write has already succeeded.
    std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return {};
}

std::string temporaryPathFor(const std::string& path, long pid) {
    return path + kTemporaryInfix + std::to_string(pid);
}

std::vector<std::string> removeLeftoverTemporaryFiles(const std::string& directory) {
    std::vector<std::string> removed;
    std::error_code ec;
    std::filesystem::directory_iterator entries(directory, ec);
    if (ec) {
        Log::write("cannot look for leftover temporary files in " + directory + ": " +
                   ec.message());
        return removed;
    }
    const std::string own = std::to_string(::getpid());
    for (const auto& entry : entries) {
        std::string name = entry.path().filename().string();
        auto infix = name.rfind(kTemporaryInfix);
        // A name that begins with the infix has no target part before it and is skipped.
        if (infix == std::string::npos || infix == 0) continue;
        std::string pid = name.substr(infix + std::strlen(kTemporaryInfix));
        bool digits = !pid.empty() && pid.find_first_not_of("0123456789") == std::string::npos;
        // Only names ending in digits count, and this process's own are skipped, since one of its
        // writes may be under way.
        if (!digits || pid == own) continue;
        std::error_code kind;
        // Folders and links are left alone; only plain files are removed.
        if (!entry.is_regular_file(kind) || entry.is_symlink(kind)) continue;
        std::error_code gone;
        if (std::filesystem::remove(entry.path(), gone)) {
            Log::write("removed " + entry.path().string() +
                       ", left by a write that never finished");
            removed.push_back(entry.path().string());
        } else if (gone) {
            Log::write("cannot remove leftover " + entry.path().string() + ": " + gone.message());
        }
    }
    return removed;
}

Result<std::string> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return systemError("cannot open", path, errno);
    std::ostringstream out;
    out << in.rdbuf();
    if (in.bad()) return failure("cannot read " + path);
    // An empty file reads as an empty string.
    return out.str();
}

}  // namespace foundation
