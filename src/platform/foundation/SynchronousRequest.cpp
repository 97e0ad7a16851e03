#include "platform/foundation/SynchronousRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>

namespace foundation {

namespace {

constexpr const char* kProtocols = "http,https";

long milliseconds(double seconds) {
    if (!std::isfinite(seconds) || seconds <= 0) seconds = 1;
    return static_cast<long>(std::clamp(std::ceil(seconds * 1000), 1.0, 24.0 * 3600 * 1000));
}

bool hasWebScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0;
}

struct Sink {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLarge = false;

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Sink*>(user);
        std::size_t bytes = size * count;
        if (bytes > self->maxBytes - std::min(self->maxBytes, self->body.size())) {
            self->tooLarge = true;
            return 0;
        }
        self->body.append(data, bytes);
        return bytes;
    }
};

}  // namespace

void prepareSynchronousRequests() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

Result<SynchronousReply> sendSynchronousRequest(const SynchronousRequest& request,
                                                const SynchronousRequestLimits& limits) {
    if (!hasWebScheme(request.url)) return failure("refused address (only http and https)");
    if (request.url.find('\0') != std::string::npos)
        return failure("not a valid address (it holds a NUL byte)");
    prepareSynchronousRequests();
    CURL* curl = curl_easy_init();
    if (!curl) return failure("libcurl could not start a transfer");
    Sink sink;
    sink.maxBytes = limits.maxReplyBytes;
    char detail[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    // libcurl would add "Expect: 100-continue" to a large body and wait for
    // the server's go-ahead; the platform's loader sends the body at once.
    headers = curl_slist_append(headers, "Expect:");

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (!request.cookieHeader.empty())
        curl_easy_setopt(curl, CURLOPT_COOKIE, request.cookieHeader.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, milliseconds(limits.connectTimeoutSeconds));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, milliseconds(limits.totalTimeoutSeconds));
    // Idle: under one byte a second for the whole idle time.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME,
                     std::max(1L, milliseconds(limits.idleTimeoutSeconds) / 1000));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Sink::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

    CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (code != CURLE_OK) {
        if (sink.tooLarge)
            return failure("reply too large (over " + std::to_string(limits.maxReplyBytes) +
                           " bytes)");
        std::string why = *detail ? detail : curl_easy_strerror(code);
        if (code == CURLE_OPERATION_TIMEDOUT) return failure("timed out: " + why);
        return failure("transfer failed: " + why);
    }
    return SynchronousReply{status, std::move(sink.body)};
}

}  // namespace foundation
