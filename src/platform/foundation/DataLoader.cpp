#include "platform/foundation/DataLoader.h"

#include <curl/curl.h>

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
                            const LoadLimits& limits, long connectMs, long totalMs,
                            const char* detail) {
    std::string why = detail && *detail ? detail : curl_easy_strerror(code);
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: {
            // libcurl's own text says whether the connection or the whole
            // transfer ran out of time.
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

Result<std::string> transfer(const std::string& url, const LoadLimits& limits) {
    initialiseCurl();
    CURL* curl = curl_easy_init();
    if (!curl) return failure("transfer failed: libcurl could not start a transfer");
    LoadLimits defaults;
    long connectMs = milliseconds(limits.connectTimeoutSeconds, defaults.connectTimeoutSeconds);
    long totalMs = milliseconds(limits.totalTimeoutSeconds, defaults.totalTimeoutSeconds);
    Transfer sink;
    sink.maxBytes = limits.maxBytes;
    char detail[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    // Worker threads must not take signals, and time-outs must not need them.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, totalMs);
    // A body announced as too large is refused before it comes; one that
    // does not announce its size is cut off in the write callback.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(std::min<std::size_t>(
                         limits.maxBytes, std::numeric_limits<curl_off_t>::max())));
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Any encoding libcurl can undo; the limit counts the bytes undone.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::write);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, detail);

    CURLcode code = curl_easy_perform(curl);
    Result<std::string> result = code == CURLE_OK
                                     ? Result<std::string>(std::move(sink.body))
                                     : Result<std::string>(failure(describeFailure(
                                           curl, code, sink, limits, connectMs, totalMs, detail)));
    curl_easy_cleanup(curl);
    return result;
}

void complete(std::function<void(Result<std::string>)> completion, Result<std::string> result) {
    RunLoop::main().post([completion = std::move(completion), result = std::move(result)] {
        if (completion) completion(result);
    });
}

}  // namespace

void DataLoader::load(const std::string& url, LoadLimits limits,
                      std::function<void(Result<std::string>)> completion) {
    std::optional<std::string> refusal;
    if (!hasWebScheme(url))
        refusal = "refused scheme (only http and https): " + Log::excerpt(url, 200);
    else if (url.find('\0') != std::string::npos)
        refusal = "not a valid address (it holds a NUL byte): " + Log::excerpt(url, 200);
    if (refusal) {
        std::string error = std::move(*refusal);
        Log::write("DataLoader: " + error);
        complete(std::move(completion), failure(std::move(error)));
        return;
    }
    // libcurl's global set-up (OpenSSL's among it) is not thread-safe: done
    // here, on the caller's thread, before any transfer can run.
    initialiseCurl();
    GlobalQueue::defaultPriority().async(
        [url, limits, completion = std::move(completion)]() mutable {
            auto result = transfer(url, limits);
            if (!result)
                Log::write("DataLoader: " + Log::excerpt(url, 200) + ": " + result.error());
            complete(std::move(completion), std::move(result));
        });
}

}  // namespace foundation
