#pragma once
// One HTTP request sent with libcurl on the calling thread, which waits for
// the reply: for background queues only. Every transfer ends: a connect
// time-out, an idle time-out (no byte moved for that long) and a cap on the
// whole transfer, and a size limit on the reply.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Result.h"

namespace foundation {

struct SynchronousRequestLimits {
    double connectTimeoutSeconds = 15;
    // As the platform's URL loader: a request that moves nothing for a
    // minute has failed.
    double idleTimeoutSeconds = 60;
    double totalTimeoutSeconds = 600;
    std::size_t maxReplyBytes = 16 * 1024 * 1024;
};

struct SynchronousRequest {
    std::string url;
    std::string method = "POST";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // The Cookie header value; none is sent when empty.
    std::string cookieHeader;
};

struct SynchronousReply {
    long status = 0;
    std::string body;
};

// Any HTTP status is a reply (its body is given); a failure says why no
// reply came (refused address, no connection, time-out, reply too large).
Result<SynchronousReply> sendSynchronousRequest(const SynchronousRequest& request,
                                                const SynchronousRequestLimits& limits = {});

// libcurl's global set-up, which is not thread-safe everywhere: call it on
// the main thread before the first request goes to a queue.
void prepareSynchronousRequests();

}  // namespace foundation
