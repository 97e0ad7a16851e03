#include "platform/foundation/DataLoader.h"

#include <curl/curl.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

namespace foundation {

namespace {

constexpr long kMaxRedirects = 5;
constexpr const char* kProtocols = "http,https";

void initialiseCurl() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Only http and https addresses go to libcurl, which would also read files
// and speak a dozen other protocols.
bool hasWebScheme(const std::string& url) {
    auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0;
}

// A time-out in whole milliseconds; a limit that is no positive number gives
// the default rather than none at all (0 means "never" to libcurl).
long milliseconds(double seconds, double fallback) {
    if (!std::isfinite(seconds) || seconds <= 0) seconds = fallback;
    return static_cast<long>(std::clamp(std::ceil(seconds * 1000), 1.0, 24.0 * 3600 * 1000));
}

std::string secondsText(long ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%g s", static_cast<double>(ms) / 1000);
    return text;
}

struct Transfer {
    std::string body;
    std::size_t maxBytes = 0;
    bool tooLarge = false;

    static std::size_t write(char* data, std::size_t size, std::size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        std::size_t bytes = size * count;
        if (bytes > self->maxBytes - std::min(self->maxBytes, self->body.size())) {
            self->tooLarge = true;
            return 0;  // anything but `bytes` ends the transfer
        }
        self->body.append(data, bytes);
        return bytes;
    }
};

// What went wrong, in words that say which failure it was.
std::string describeFailure(CURL* curl, CURLcode code, const Transfer& transfer,
                            const LoadLimits& limits, long connectMs, long totalMs, long idleMs,
                            const char* detail) {
    std::string why = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: {
            // libcurl's own text says whether the connection, the idle limit
            // ("Operation too slow") or the whole transfer ran out of time.
            if (idleMs > 0 && why.find("too slow") != std::string::npos)
                return "timed out after " + secondsText(idleMs) + " (idle): " + why;
            bool connecting = why.find("onnect") != std::string::npos;
            return "timed out after " + secondsText(connecting ? connectMs : totalMs) + " (" +
                   (connecting ? "connecting" : "transfer") + "): " + why;
        }
        case CURLE_COULDNT_CONNECT: {
            long osError = 0;
            curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
            if (osError == ECONNREFUSED) return "connection refused: " + why;
            return "cannot connect: " + why;
        }
        case CURLE_COULDNT_RESOLVE_HOST:
            return "host not found: " + why;
        case CURLE_HTTP_RETURNED_ERROR: {
            long status = 0;
            curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
            return "HTTP status " + std::to_string(status);
        }
        case CURLE_FILESIZE_EXCEEDED:
            return "too large: the body is over " + std::to_string(limits.maxBytes) + " bytes";
        case CURLE_WRITE_ERROR:
            if (transfer.tooLarge)
                return "too large: the body is over " + std::to_string(limits.maxBytes) + " bytes";
            break;
        case CURLE_UNSUPPORTED_PROTOCOL:
            return "refused scheme (only http and https): " + why;
        case CURLE_TOO_MANY_REDIRECTS:
            return "too many redirects (at most " + std::to_string(kMaxRedirects) + ")";
        case CURLE_URL_MALFORMAT:
            return "not a valid address: " + why;
        default:
            break;
    }
    return "transfer failed: " + why;
}

// The value of a reply header, empty when there is none.
std::string replyHeader(CURL* curl, const char* name) {
    curl_header* header = nullptr;
    if (curl_easy_header(curl, name, 0, CURLH_HEADER, -1, &header) != CURLHE_OK || !header ||
        !header->value)
        return {};
    return header->value;
}

// Refuses what libcurl must never see; nothing when the address may go.
std::optional<std::string> refusal(const std::string& url) {
    if (!hasWebScheme(url))
        return "refused scheme (only http and https): " + Log::excerpt(url, 200);
    if (url.find('\0') != std::string::npos)
        return "not a valid address (it holds a NUL byte): " + Log::excerpt(url, 200);
    return std::nullopt;
}

Result<HTTPResponse> transfer(const HTTPRequest& request) {
    if (auto refused = refusal(request.url)) return failure(std::move(*refused));
    if (request.method != "GET" && request.method != "POST")
        return failure("refused method (only GET and POST): " + Log::excerpt(request.method, 40));
    initialiseCurl();
    CURL* curl = curl_easy_init();
    if (!curl) return failure("transfer failed: libcurl could not start a transfer");
    const LoadLimits& limits = request.limits;
    LoadLimits defaults;
    long connectMs = milliseconds(limits.connectTimeoutSeconds, defaults.connectTimeoutSeconds);
    long totalMs = milliseconds(limits.totalTimeoutSeconds, defaults.totalTimeoutSeconds);
    // libcurl counts the idle time in whole seconds.
    long idleSeconds = 0;
    if (std::isfinite(limits.idleTimeoutSeconds) && limits.idleTimeoutSeconds > 0)
        idleSeconds = static_cast<long>(
            std::ceil(static_cast<double>(milliseconds(limits.idleTimeoutSeconds, 1)) / 1000));
    Transfer sink;
    sink.maxBytes = limits.maxBytes;
    char detail[CURL_ERROR_SIZE] = {};

    curl_slist* headers = nullptr;
    for (const auto& line : request.headers) headers = curl_slist_append(headers, line.c_str());
    // libcurl would add "Expect: 100-continue" to a large body and wait for
    // the server's go-ahead; the body goes at once instead.
    if (request.method == "POST") headers = curl_slist_append(headers, "Expect:");
    // Nothing to type in a POST without a body: libcurl would call it a form.
    bool typed = std::any_of(request.headers.begin(), request.headers.end(), [](const auto& line) {
        return line.size() >= 13 && strncasecmp(line.c_str(), "Content-Type:", 13) == 0;
    });
    if (request.method == "POST" && request.body.empty() && !typed)
        headers = curl_slist_append(headers, "Content-Type:");

    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Worker threads must not take signals, and time-outs must not need them.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    if (idleSeconds > 0) {
        // Idle: under one byte a second for the whole idle time.
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, idleSeconds);
    }
    // A body announced as too large is refused before it comes; one that
    // does not announce its size is cut off in the write callback.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::size_t>(
                         limits.maxBytes, std::numeric_limits<curl_off_t>::max())));
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, request.failOnErrorStatus ? 1L : 0L);
    // Any encoding libcurl can undo; the limit counts the bytes undone.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);
    if (headers) curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (request.method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    }

    CURLcode code = curl_easy_perform(curl);
    std::optional<Result<HTTPResponse>> result;
    if (code == CURLE_OK) {
        HTTPResponse response;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response.status);
        char* type = nullptr;
        if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
            response.contentType = type;
        response.cacheControl = replyHeader(curl, "Cache-Control");
        response.body = std::move(sink.body);
        result.emplace(std::move(response));
    } else {
        result.emplace(failure(describeFailure(curl, code, sink, limits, connectMs, totalMs,
                                               idleSeconds * 1000, detail)));
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    return std::move(*result);
}

template <class T>
void complete(std::function<void(Result<T>)> completion, Result<T> result) {
    RunLoop::main().post([completion = std::move(completion), result = std::move(result)] {
        if (completion) completion(result);
    });
}

}  // namespace

void DataLoader::prepare() {
    initialiseCurl();
}

Result<HTTPResponse> DataLoader::perform(const HTTPRequest& request) {
    auto result = transfer(request);
    if (!result)
        Log::write("DataLoader: " + request.method + " " + Log::excerpt(request.url, 200) + ": " +
                   result.error());
    return result;
}

void DataLoader::send(HTTPRequest request, std::function<void(Result<HTTPResponse>)> completion) {
    if (auto refused = refusal(request.url)) {
        Log::write("DataLoader: " + *refused);
        complete<HTTPResponse>(std::move(completion), failure(std::move(*refused)));
        return;
    }
    // libcurl's global set-up (OpenSSL's among it) is not thread-safe: done
    // here, on the caller's thread, before any transfer can run.
    initialiseCurl();
    GlobalQueue::defaultPriority().async(
        [request = std::move(request), completion = std::move(completion)]() mutable {
            complete<HTTPResponse>(std::move(completion), perform(request));
        });
}

void DataLoader::load(const std::string& url, LoadLimits limits,
                      std::function<void(Result<std::string>)> completion) {
    HTTPRequest request;
    request.url = url;
    request.limits = limits;
    send(std::move(request), [completion = std::move(completion)](Result<HTTPResponse> result) {
        if (!completion) return;
        if (result)
            completion(std::move(result).value().body);
        else
            completion(failure(result.error()));
    });
}

}  // namespace foundation
