#pragma once
// An exclusive advisory lock (flock) on a file, held until the object goes:
// one process at a time owns whatever the file stands for. The kernel drops
// the lock when the process ends, however it ends, so a crash leaves nothing
// to clean up. The holder writes its process id into the file, for the
// message of the next one that tries.
#include <sys/types.h>

#include <optional>
#include <string>

#include "platform/foundation/Result.h"

namespace foundation {

class FileLock {
public:
    // Takes the lock on `path` (created with mode 0600 when missing) without
    // waiting. Nothing when another open of the file holds it, in this
    // process or another; an error when it cannot be tried.
    static Result<std::optional<FileLock>> tryLock(const std::string& path);

    // The process id the current holder wrote into `path`; 0 when unknown.
    static pid_t holderOf(const std::string& path);

    FileLock(FileLock&& other) noexcept;
    FileLock& operator=(FileLock&& other) noexcept;
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    ~FileLock();

    const std::string& path() const { return path_; }

private:
    FileLock(std::string path, int fd) : path_(std::move(path)), fd_(fd) {}
    void release();

    std::string path_;
    int fd_ = -1;
};

}  // namespace foundation
