#pragma once
// Fetches the body of an http or https address on the global queue (libcurl)
// and hands the outcome to the main thread. Every transfer is bounded by a
// connect and a total time-out and a size limit, and optionally an idle
// time-out, so a dead, silent or endless server ends in a failure that says
// which.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Result.h"

namespace foundation {

struct LoadLimits {
    double connectTimeoutSeconds = 10;
    double totalTimeoutSeconds = 30;
    std::size_t maxBytes = 32 * 1024 * 1024;
    // A transfer that moves no byte for this long has failed, however long
    // the total time-out; 0 (or no positive number): no such limit. libcurl
    // averages its speed over the last few seconds, so after a burst (a
    // request body sent at once) the limit starts counting a few seconds late.
    double idleTimeoutSeconds = 0;
};

// One request: GET, or POST of `body` (empty: a POST without a body, and
// without a Content-Type unless a header gives one).
struct HTTPRequest {
    std::string method = "GET";
    std::string url;
    // "Name: value", sent as given (Content-Type, Cookie, ...); a POST's body
    // goes at once, without waiting for a "100 Continue".
    std::vector<std::string> headers;
    std::string body;
    LoadLimits limits;
    // Off: a reply of status 400 or more is a reply like any other, its
    // body kept (a plain download that does not look at the status).
    bool failOnErrorStatus = true;
};

// A reply: its status is under 400 unless the request allowed others.
struct HTTPResponse {
    long status = 0;
    std::string contentType;   // as the server wrote it; empty when it sent none
    std::string cacheControl;  // the "Cache-Control" header; empty when none
    std::string body;
};

class DataLoader {
public:
    // The request on the global queue; `completion` runs on the main run
    // loop with the reply or an error, as for load().
    static void send(HTTPRequest request, std::function<void(Result<HTTPResponse>)> completion);
    // The request on the calling thread, which it blocks until the transfer
    // ends: for tasks already running on the global queue, never for the
    // main thread. Call prepare() on the main thread before the first one.
    static Result<HTTPResponse> perform(const HTTPRequest& request);
    // libcurl's global set-up, which is not thread-safe: once, on the main
    // thread, before any background transfer (send and load do it).
    static void prepare();

    // `completion` runs on the main run loop with the body, or an error for
    // a refused address (not http/https), a transfer failure, a time-out, an
    // HTTP status of 400 or more, or a body over the limit.
    static void load(const std::string& url, LoadLimits limits,
                     std::function<void(Result<std::string>)> completion);
};

}  // namespace foundation
