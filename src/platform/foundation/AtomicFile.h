#pragma once
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace foundation {

// Replaces `path` so that a crash at any instant leaves either the old or the
// new contents: write a temporary file beside it, fsync, rename, fsync the
// folder. Creates missing parent folders. The error names the step that
// failed and why; the old contents are then untouched.
Status writeFileAtomically(const std::string& path, const std::string& contents,
                           unsigned mode = 0644);

// The temporary file beside `path` that the writer with process id `pid`
// fills before renaming it over `path`.
std::string temporaryPathFor(const std::string& path, long pid);

// Removes the temporary files that writers killed mid-write left directly in
// `directory`: every regular file named like temporaryPathFor's whose process
// id is not this process's. Call it only while holding the directory's lock,
// so that no other writer is at work there: a live writer's file would go
// too. Each removal is logged; gives the removed paths.
std::vector<std::string> removeLeftoverTemporaryFiles(const std::string& directory);

// The whole file, or an error that says why it could not be read.
Result<std::string> readFile(const std::string& path);

}  // namespace foundation
