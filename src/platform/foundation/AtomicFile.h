#pragma once
#include <string>

#include "platform/foundation/Result.h"

namespace foundation {

// Replaces `path` so that a crash at any instant leaves either the old or the
// new contents: write a temporary file beside it, fsync, rename, fsync the
// folder. Creates missing parent folders. The error names the step that
// failed and why; the old contents are then untouched.
Status writeFileAtomically(const std::string& path, const std::string& contents,
                           unsigned mode = 0644);

// The whole file, or an error that says why it could not be read.
Result<std::string> readFile(const std::string& path);

}  // namespace foundation
