#include "platform/foundation/Bundle.h"

#include <filesystem>

namespace foundation {

namespace fs = std::filesystem;

std::string Bundle::executablePath() {
    std::error_code error;
    auto path = fs::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string Bundle::executableDirectory() {
    auto path = executablePath();
    return path.empty() ? std::string() : fs::path(path).parent_path().string();
}

std::string Bundle::find(const std::string& top, const std::string& relative) const {
    auto directory = executableDirectory();
    if (directory.empty()) return {};
    fs::path base(directory);
    // The parent first: an installed bin/ and a test program's folder in the
    // build tree; then beside the executable: the build tree's own program.
    for (const fs::path& prefix : {base.parent_path(), base}) {
        std::error_code error;
        fs::path candidate = prefix / top / name_ / relative;
        if (fs::is_directory(candidate, error)) return candidate.lexically_normal().string();
    }
    return {};
}

std::string Bundle::dataPath(const std::string& relative) const {
    return find("share", relative);
}

std::string Bundle::libraryPath(const std::string& relative) const {
    return find("lib", relative);
}

}  // namespace foundation
