#pragma once
// The running program's own files (pictures, web-process extensions, data),
// found next to its executable so that a moved build tree or an installed
// copy finds what belongs to it, wherever it is started from.
//
// Both layouts put the executable one level from the root of a prefix:
//   installed:   PREFIX/bin/NAME, PREFIX/share/NAME/..., PREFIX/lib/NAME/...
//   build tree:  BUILD/NAME,      BUILD/share/NAME/...,  BUILD/lib/NAME/...
// (test programs live one folder deeper in the build tree).
#include <string>

namespace foundation {

class Bundle {
public:
    explicit Bundle(std::string name) : name_(std::move(name)) {}

    // The executable's absolute path, from /proc/self/exe; empty when the
    // system does not tell.
    static std::string executablePath();
    static std::string executableDirectory();

    // The existing folder share/NAME/<relative> of the executable's prefix;
    // empty when there is none.
    std::string dataPath(const std::string& relative) const;
    // The existing folder lib/NAME/<relative> of the executable's prefix;
    // empty when there is none.
    std::string libraryPath(const std::string& relative) const;

private:
    std::string find(const std::string& top, const std::string& relative) const;
    std::string name_;
};

}  // namespace foundation
