#pragma once
// Fetches the body of an http or https address on the global queue (libcurl)
// and hands the outcome to the main thread. Every transfer is bounded by a
// connect and a total time-out and a size limit, so a dead, silent or endless
// server ends in a failure that says which.
#include <cstddef>
#include <functional>
#include <string>

#include "platform/foundation/Result.h"

namespace foundation {

struct LoadLimits {
    double connectTimeoutSeconds = 10;
    double totalTimeoutSeconds = 30;
    std::size_t maxBytes = 32 * 1024 * 1024;
};

class DataLoader {
public:
    // `completion` runs on the main run loop with the body, or an error for
    // a refused address (not http/https), a transfer failure, a time-out, an
    // HTTP status of 400 or more, or a body over the limit.
    static void load(const std::string& url, LoadLimits limits,
                     std::function<void(Result<std::string>)> completion);
};

}  // namespace foundation
