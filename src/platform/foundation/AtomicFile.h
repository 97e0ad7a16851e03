#pragma once
#include <optional>
#include <string>

namespace foundation {

// Replaces `path` so that a crash at any instant leaves either the old or the
// new contents: write a temporary file beside it, fsync, rename, fsync the
// folder. Creates missing parent folders. False on any failure.
bool writeFileAtomically(const std::string& path, const std::string& contents,
                         unsigned mode = 0644);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readFile(const std::string& path);

}  // namespace foundation
