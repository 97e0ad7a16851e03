#include "platform/ui/PhotoAlbum.h"

#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <set>
#include <tuple>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/PrivateFiles.h"
#include "platform/foundation/RunLoop.h"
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

foundation::Status writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return foundation::failure(errnoText(errno));
        done += static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) return foundation::failure(errnoText(errno));
    return {};
}

// A new file for the bytes, IMG_<date>_<time>_<n>.jpg: created exclusively,
// so neither an earlier picture nor a concurrent save is ever written over.
foundation::Result<std::string> writeNewPicture(const std::string& folder,
                                                const std::string& bytes) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    for (int n = 1; n <= kMaxNamesPerSecond; ++n) {
        std::string path =
            (fs::path(folder) / ("IMG_" + std::string(stamp) + "_" + std::to_string(n) + ".jpg"))
                .string();
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return foundation::failure("cannot create " + path + ": " + errnoText(errno));
        auto written = writeAll(fd, bytes);
        if (::close(fd) != 0 && written) written = foundation::failure(errnoText(errno));
        if (!written) {
            ::unlink(path.c_str());
            return foundation::failure("cannot write " + path + ": " + written.error());
        }
        return path;
    }
    return foundation::failure("no free picture name left in " + folder);
}

foundation::Status save(const graphics::Image* image) {
    if (!image) return foundation::failure("no picture to save");
    std::string folder = PhotoAlbum::directory();
    if (auto made = ensureFolder(folder); !made)
        return foundation::failure("cannot use the album " + folder + ": " + made.error());
    auto bytes = image->jpegData(1.0);
    if (!bytes) return foundation::failure(bytes.error());
    auto path = writeNewPicture(folder, *bytes);
    if (!path) return foundation::failure(path.error());
    foundation::Log::write("PhotoAlbum: saved " + *path);
    return {};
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
    // Saved now, on this thread: the picture is drawn on it too, so it is
    // read nowhere else. The outcome comes on a later turn, as it would from
    // the system's album.
    foundation::Status status = save(image.get());
    if (!status) foundation::Log::write("PhotoAlbum: picture not saved: " + status.error());
    foundation::RunLoop::main().post(
        [completion = std::move(completion), status = std::move(status)] {
            if (completion) completion(status);
        });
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
