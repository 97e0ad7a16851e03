#pragma once
// Files and folders only their owner may read: the data directory and what
// the web engine keeps in it (cookies, cache) hold the user's sessions.
#include <string>

#include "platform/foundation/Result.h"

namespace foundation {

// Removes from `path`'s permissions every bit outside `mode` (0600 leaves a
// 0644 file at 0600 and a 0400 file at 0400), logging the old and new modes
// when it changes anything. Follows no symbolic link.
Status narrowPermissions(const std::string& path, unsigned mode);

// Makes `path` a directory only its owner can enter: created with mode 0700
// (missing parents get the usual mode), an existing one narrowed to 0700.
// An error when it is not a directory or cannot be made private.
Status makePrivateDirectory(const std::string& path);

// Makes `path` a regular file of at most `mode`: created empty with it when
// missing, an existing one narrowed to it.
Status makePrivateFile(const std::string& path, unsigned mode = 0600);

}  // namespace foundation
