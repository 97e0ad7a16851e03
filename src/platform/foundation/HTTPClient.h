#pragma once
// An HTTP client for JSON services, made anew for each request: a request
// encoding, a reply decoder with the content types it accepts, and GET and
// POST of an address without parameters. The transfer runs off the main
// thread (libcurl), bounded by a connect and a total time-out and a size
// limit; the success or the failure callback then runs on the main run loop.
//
// Every transfer carries the cookies that the web views hold for its
// address, read on the main thread from the cookie source before it leaves.
//
// A reply fails, with an error that says which, on a transfer failure or
// time-out, an HTTP status of 400 or more, a content type outside the
// accepted set, or a body that is no JSON (or nested deeper than
// foundation::parseJson allows).
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/foundation/DataLoader.h"
#include "platform/foundation/Result.h"

namespace foundation {

class HTTPClient : public std::enable_shared_from_this<HTTPClient> {
public:
    enum class RequestEncoding {
        Form,  // the default: parameters as a form body (none are ever sent)
        // Parameters as a JSON body; as none are ever sent, there is no body
        // and no Content-Type: nothing is encoded.
        JSON,
    };

    using Success = std::function<void(const nlohmann::json& reply)>;
    using Failure = std::function<void(const Error& error)>;

    static std::shared_ptr<HTTPClient> create();

    void setRequestEncoding(RequestEncoding encoding) { encoding_ = encoding; }
    RequestEncoding requestEncoding() const { return encoding_; }

    // The decoder's own set: "application/json", "text/json",
    // "text/javascript". Callers add to it (for example "text/html").
    static std::set<std::string> defaultAcceptableContentTypes();
    std::set<std::string>& acceptableContentTypes() { return acceptable_; }
    const std::set<std::string>& acceptableContentTypes() const { return acceptable_; }

    LoadLimits& limits() { return limits_; }

    // The request keeps the client alive until its callback has run.
    void GET(const std::string& url, Success success, Failure failure);
    void POST(const std::string& url, Success success, Failure failure);

    // Forgets every cached reply of every client and of the image loader.
    static void clearCache();
    // Called by clearCache() (main thread): other caches of downloaded
    // things (the image loader's) empty themselves with it.
    static void addCacheClearer(std::function<void()> clearer);

    // GET replies are kept in memory, by address, for as long as their
    // "Cache-Control: max-age" allows (never with "no-store" or
    // "no-cache"); a fresh one answers without a transfer.
    static constexpr std::size_t kMaxCachedReplies = 64;
    static constexpr std::size_t kMaxCachedBodyBytes = 1024 * 1024;
    static std::size_t cachedReplyCount();

    // Where requests find the cookies for an address: called on the main
    // thread, it answers on the main thread (then or later) with a Cookie
    // header value ("a=1; b=2"; empty for none). The web engine sets it when
    // it is installed, as it holds the cookie store; unset, requests carry
    // no cookies.
    using CookieCallback = std::function<void(std::string cookieHeader)>;
    using CookieSource = std::function<void(const std::string& url, CookieCallback done)>;
    static void setCookieSource(CookieSource source);
    // A request whose cookies have not come after this long leaves without
    // them (a log line says so); their late answer is dropped.
    static constexpr double kCookieWaitSeconds = 2;

private:
    HTTPClient();
    void send(const std::string& method, const std::string& url, Success success, Failure failure);

    RequestEncoding encoding_ = RequestEncoding::Form;
    std::set<std::string> acceptable_;
    LoadLimits limits_;
};

}  // namespace foundation
