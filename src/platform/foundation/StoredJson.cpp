#include "platform/foundation/StoredJson.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"

namespace foundation {

namespace {

// Copies set aside within one second are numbered -2, -3...; past this many,
// something keeps breaking the file and one more copy adds nothing.
constexpr int kMaxSetAsideAttempts = 100;

// Renames without replacing: EEXIST when `to` is taken.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL) return -1;
    // A file system without the flag: a hard link is just as exclusive.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    ::unlink(from.c_str());
    return 0;
}

// `size`: the file's size when known.
Error tooLarge(const std::string& path, std::optional<std::uintmax_t> size) {
    std::string known = size ? " (" + std::to_string(*size) + " bytes)" : "";
    return failure(path + " is larger than the " + std::to_string(kStoredFileLimit) +
                   " bytes a stored file may hold" + known + "; not read");
}

// The whole of the open file `fd`, which is `path`: sized before it is read,
// and read no further than the limit, in case it grows meanwhile.
Result<std::optional<std::string>> readOpenFile(int fd, const std::string& path) {
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return failure("cannot read " + path + ": " + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return failure(path + " is not a regular file");
    if (static_cast<std::uintmax_t>(info.st_size) > kStoredFileLimit)
        return tooLarge(path, static_cast<std::uintmax_t>(info.st_size));
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return failure("cannot read " + path + ": " + std::strerror(errno));
        }
        if (n == 0) return std::optional<std::string>(std::move(text));
        text.append(buffer, static_cast<std::size_t>(n));
        if (text.size() > kStoredFileLimit) return tooLarge(path, std::nullopt);
    }
}

std::string utcStamp() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%S", &parts);
    return text;
}

}  // namespace

Result<std::optional<std::string>> readFileIfPresent(const std::string& path) {
    // Looked at before it is opened: opening a device may do something.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return std::optional<std::string>();
        return failure("cannot read " + path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) return failure(path + " is not a regular file");
    // Non-blocking, so that a FIFO put in its place meanwhile cannot hold
    // the open; what was opened is looked at once more.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return failure("cannot read " + path + ": " + std::strerror(errno));
    Result<std::optional<std::string>> result = readOpenFile(fd, path);
    ::close(fd);
    return result;
}

Result<std::string> setAside(const std::string& path, unsigned mode) {
    const std::string stem = path + ".unreadable-" + utcStamp();
    for (int attempt = 1; attempt <= kMaxSetAsideAttempts; ++attempt) {
        std::string target = attempt == 1 ? stem : stem + "-" + std::to_string(attempt);
        // Never over an earlier copy: that one may be the only one left.
        if (renameNoReplace(path, target) == 0) {
            // A copy of private items stays private; failing that is
            // logged, and the copy is still better than none.
            // Not through a link, nor on a file with another name elsewhere.
            struct stat moved {};
            bool alone = ::lstat(target.c_str(), &moved) == 0 && !S_ISLNK(moved.st_mode) &&
                         (S_ISDIR(moved.st_mode) || moved.st_nlink == 1);
            if (auto narrowed = alone ? narrowPermissions(target, mode) : Status{}; !narrowed)
                Log::write(narrowed.error());
            return target;
        }
        if (errno == EEXIST) continue;
        if (errno == ENOENT) return std::string();
        return failure("cannot move " + path + " to " + target + ": " + std::strerror(errno));
    }
    return failure("cannot move " + path + " aside: " + std::to_string(kMaxSetAsideAttempts) +
                   " copies with this time already exist");
}

namespace {

enum class OwnKind { File, Folder };

// Sets aside what stands at `path` unless it is a `kind` of this user (a
// file with no second name); nothing there is fine.
Status setAsideUnlessOwn(const std::string& path, OwnKind kind) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        return failure("cannot inspect " + path + ": " + std::strerror(errno));
    }
    const bool folder = kind == OwnKind::Folder;
    std::string what;
    if (S_ISLNK(info.st_mode))
        what = "a symbolic link";
    else if (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode))
        what = folder ? "not a folder" : "not a regular file";
    else if (info.st_uid != ::geteuid())
        what = "owned by user " + std::to_string(info.st_uid);
    else if (!folder && info.st_nlink != 1)
        what = "one of " + std::to_string(info.st_nlink) + " names of one file";
    else
        return {};
    auto aside = setAside(path);
    if (!aside) return Error{aside.error()};
    if (!aside->empty())
        Log::write(path + " is " + what + ", not a " + (folder ? "folder" : "file") +
                   " of our own; moved to " + *aside);
    return {};
}

}  // namespace

Status setAsideUnlessOwnFile(const std::string& path) {
    return setAsideUnlessOwn(path, OwnKind::File);
}

Status setAsideUnlessOwnDirectory(const std::string& path) {
    return setAsideUnlessOwn(path, OwnKind::Folder);
}

}  // namespace foundation
