#include "platform/ui/PhotoAlbum.h"

#include <fcntl.h>
#include <glib.h>
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/ThreadCheck.h"

namespace ui {

namespace fs = std::filesystem;

namespace {

// Names tried within one second before giving up: far more than anyone saves.
constexpr int kMaxNamesPerSecond = 10000;

std::string& chosenDirectory() {
    static std::string directory;
    return directory;
}

std::string defaultDirectory() {
    std::string home = g_get_home_dir();
    const char* pictures = g_get_user_special_dir(G_USER_DIRECTORY_PICTURES);
    // The user-dirs file points folders it has no use for at the home folder
    // itself; pictures do not go loose in there.
    if (pictures && *pictures && fs::path(pictures) != fs::path(home)) return pictures;
    return (fs::path(home) / "Pictures").string();
}

std::string errnoText(int error) {
    return std::strerror(error);
}

// The album folder, made private when we make it; a folder the user already
// has keeps its permissions.
foundation::Status ensureFolder(const std::string& folder) {
    std::error_code ec;
    auto status = fs::status(folder, ec);
    if (fs::exists(status)) {
        if (fs::is_directory(status)) return {};
        return foundation::failure("the album " + folder + " is not a folder");
    }
    return foundation::makePrivateDirectory(folder);
}

foundation::Status writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return foundation::failure(errnoText(errno));
        done += static_cast<std::size_t>(n);
    }
    return {};
}

// Temporary files: hidden, and named with the writer's process id so that
// one left by a process that is gone can be told from one being written.
constexpr std::string_view kTemporaryPrefix = ".IMG-";
constexpr std::string_view kTemporarySuffix = ".part";

std::string temporaryName(long pid, unsigned long number) {
    return std::string(kTemporaryPrefix) + std::to_string(pid) + "-" + std::to_string(number) +
           std::string(kTemporarySuffix);
}

// The writer's process id of a temporary file's name; nothing for any
// other name.
std::optional<long> temporaryWriter(const std::string& name) {
    if (name.size() <= kTemporaryPrefix.size() + kTemporarySuffix.size() ||
        name.compare(0, kTemporaryPrefix.size(), kTemporaryPrefix) != 0 ||
        name.compare(name.size() - kTemporarySuffix.size(), kTemporarySuffix.size(),
                     kTemporarySuffix) != 0)
        return std::nullopt;
    const char* digits = name.c_str() + kTemporaryPrefix.size();
    char* end = nullptr;
    errno = 0;
    long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || errno != 0 || pid <= 0) return std::nullopt;
    return pid;
}

// A save killed while writing leaves its temporary file: removed by a later
// save once its process is gone, so the folder does not fill with them.
void removeLeftovers(const std::string& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto pid = temporaryWriter(it->path().filename().string());
        if (!pid || *pid == static_cast<long>(::getpid())) continue;
        if (::kill(static_cast<pid_t>(*pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        if (fs::remove(it->path(), removeError))
            foundation::Log::write("PhotoAlbum: removed " + it->path().string() +
                                   ", left by a save that did not finish");
    }
}

struct OpenFile {
    int fd = -1;
    std::string path;
};

foundation::Result<OpenFile> createTemporary(const std::string& folder) {
    static std::atomic<unsigned long> counter{0};
    for (int attempt = 0; attempt < kMaxNamesPerSecond; ++attempt) {
        std::string path = (fs::path(folder) / temporaryName(::getpid(), ++counter)).string();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) return OpenFile{fd, path};
        if (errno != EEXIST)
            return foundation::failure("cannot create " + path + ": " + errnoText(errno));
    }
    return foundation::failure("no free temporary name left in " + folder);
}

// Gives the whole file at `temporary` the name `path` unless that name is
// taken (EEXIST). Where the file system cannot rename that way, a second
// link does the same.
int renameUnlessTaken(const std::string& temporary, const std::string& path) {
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return errno;
    if (::link(temporary.c_str(), path.c_str()) != 0) return errno;
    ::unlink(temporary.c_str());
    return 0;
}

// The whole file a new name, IMG_<date>_<time>_<n>.jpg: never an existing
// picture's, nor one a concurrent save takes at the same moment.
foundation::Result<std::string> publish(const std::string& folder, const std::string& temporary) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    for (int n = 1; n <= kMaxNamesPerSecond; ++n) {
        std::string path =
            (fs::path(folder) / ("IMG_" + std::string(stamp) + "_" + std::to_string(n) + ".jpg"))
                .string();
        int error = renameUnlessTaken(temporary, path);
        if (error == EEXIST) continue;
        if (error != 0) return foundation::failure("cannot name " + path + ": " + errnoText(error));
        return path;
    }
    return foundation::failure("no free picture name left in " + folder);
}

// The folder's entries reach the disk too: a crash after the save does not
// lose the name.
void syncFolder(const std::string& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool isPictureName(const fs::path& path) {
    static const std::set<std::string> kExtensions = {".jpg", ".jpeg", ".png", ".gif",
                                                      ".bmp", ".webp", ".tif", ".tiff"};
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return kExtensions.count(extension) > 0;
}

}  // namespace

void PhotoAlbum::setDirectory(const std::string& directory) {
    foundation::assertMainThread("PhotoAlbum::setDirectory");
    chosenDirectory() = directory;
}

std::string PhotoAlbum::directory() {
    const std::string& chosen = chosenDirectory();
    return chosen.empty() ? defaultDirectory() : chosen;
}

void PhotoAlbum::saveImage(std::shared_ptr<graphics::Image> image,
                           std::function<void(foundation::Status)> completion) {
    foundation::assertMainThread("PhotoAlbum::saveImage");
    // A large picture takes a second to encode: off the main thread, which
    // hears the outcome on a later turn, as it would from the system's album.
    foundation::GlobalQueue::defaultPriority().async(
        [image = std::move(image), folder = directory(), completion = std::move(completion)] {
            foundation::Status status;
            if (!image) {
                status = foundation::failure("no picture to save");
            } else if (auto path = writeImage(*image, folder); !path) {
                status = foundation::failure(path.error());
            }
            if (!status) foundation::Log::write("PhotoAlbum: picture not saved: " + status.error());
            foundation::asyncOnMain([completion, status = std::move(status)] {
                if (completion) completion(status);
            });
        });
}

foundation::Result<std::string> PhotoAlbum::writeImage(const graphics::Image& image,
                                                       const std::string& folder) {
    if (auto made = ensureFolder(folder); !made)
        return foundation::failure("cannot use the album " + folder + ": " + made.error());
    removeLeftovers(folder);
    auto temporary = createTemporary(folder);
    if (!temporary) return foundation::failure(temporary.error());
    const int fd = temporary->fd;
    // Encoded straight into the file: the JPEG never sits in memory whole.
    auto written =
        image.writeJPEG(1.0, [fd](std::string_view bytes) { return writeAll(fd, bytes); });
    if (written && ::fsync(fd) != 0) written = foundation::failure(errnoText(errno));
    if (::close(fd) != 0 && written) written = foundation::failure(errnoText(errno));
    auto path = written ? publish(folder, temporary->path)
                        : foundation::Result<std::string>(foundation::failure(
                              "cannot write " + temporary->path + ": " + written.error()));
    if (!path) {
        ::unlink(temporary->path.c_str());
        return path;
    }
    syncFolder(folder);
    foundation::Log::write("PhotoAlbum: saved " + *path);
    return path;
}

std::vector<std::string> PhotoAlbum::pictureFiles() {
    struct Entry {
        fs::file_time_type time;
        std::string path;
    };
    std::vector<Entry> entries;
    std::error_code ec;
    for (fs::directory_iterator it(directory(), ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || !isPictureName(it->path())) continue;
        auto time = it->last_write_time(entryError);
        if (entryError) continue;
        entries.push_back({time, it->path().string()});
    }
    // Oldest first. Names break ties (a coarse clock may give several saves
    // one time), shorter first, so that IMG_..._9 comes before IMG_..._10.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        auto aLength = a.path.size(), bLength = b.path.size();
        return std::tie(a.time, aLength, a.path) < std::tie(b.time, bLength, b.path);
    });
    std::vector<std::string> files;
    for (auto& entry : entries) files.push_back(std::move(entry.path));
    return files;
}

}  // namespace ui
