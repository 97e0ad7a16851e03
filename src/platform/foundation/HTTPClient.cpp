#include "platform/foundation/HTTPClient.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "platform/foundation/HTTPReplyHeaders.h"
#include "platform/foundation/JsonText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/WeakSelf.h"

namespace foundation {

namespace {

struct CachedReply {
    HTTPResponse response;
    double storedAt = 0;
    double freshFor = 0;
};

// Main thread only: looked up before a GET leaves, filled when its reply
// comes back on the main run loop.
struct ReplyCache {
    std::map<std::string, CachedReply> replies;
    std::vector<std::function<void()>> clearers;

    static ReplyCache& shared() {
        static ReplyCache* cache = new ReplyCache();  // lives for the process
        return *cache;
    }

    std::optional<HTTPResponse> fresh(const std::string& url) {
        auto it = replies.find(url);
        if (it == replies.end()) return std::nullopt;
        double now = RunLoop::main().now();
        // A clock that went backwards (tests switch clocks) makes nothing fresh.
        if (now < it->second.storedAt || now >= it->second.storedAt + it->second.freshFor) {
            replies.erase(it);
            return std::nullopt;
        }
        return it->second.response;
    }

    void store(const std::string& url, const HTTPResponse& response) {
        auto seconds = freshSeconds(response.cacheControl);
        if (!seconds || response.body.size() > HTTPClient::kMaxCachedBodyBytes) return;
        if (replies.size() >= HTTPClient::kMaxCachedReplies && !replies.count(url)) {
            // The one that goes stale first makes room.
            auto oldest = std::min_element(replies.begin(), replies.end(), [](auto& a, auto& b) {
                return a.second.storedAt + a.second.freshFor <
                       b.second.storedAt + b.second.freshFor;
            });
            replies.erase(oldest);
        }
        replies[url] = CachedReply{response, RunLoop::main().now(), *seconds};
    }
};

HTTPClient::CookieSource& installedCookieSource() {
    static HTTPClient::CookieSource* source = new HTTPClient::CookieSource();  // for the process
    return *source;
}

// Starts the request once the cookie source has answered for its address,
// with a Cookie header when there are any; after kCookieWaitSeconds without
// an answer, it starts without them, so a store that never answers holds no
// request back for ever.
void startWithCookies(const std::string& method, HTTPRequest request,
                      std::function<void(HTTPRequest)> start) {
    // A copy: the source may be replaced while it answers.
    HTTPClient::CookieSource source = installedCookieSource();
    if (!source) {
        start(std::move(request));
        return;
    }
    struct Pending {
        HTTPRequest request;
        std::function<void(HTTPRequest)> start;
        RunLoop::TimerId timer = 0;
        bool started = false;
    };
    auto pending = std::make_shared<Pending>();
    pending->request = std::move(request);
    pending->start = std::move(start);
    auto go = [pending, method](std::optional<std::string> cookies) {
        if (pending->started) return;
        pending->started = true;
        if (pending->timer) RunLoop::main().cancel(pending->timer);
        const std::string& url = pending->request.url;
        if (!cookies) {
            Log::writef("HTTPClient: %s %s: no cookies after %g s; sent without them",
                        method.c_str(), Log::excerpt(url, 200).c_str(),
                        HTTPClient::kCookieWaitSeconds);
        } else if (cookies->find_first_of("\r\n") != std::string::npos) {
            // It would end the header and start others of its own.
            Log::write("HTTPClient: " + method + " " + Log::excerpt(url, 200) +
                       ": cookies with a line break; sent without them");
        } else if (!cookies->empty()) {
            pending->request.headers.push_back("Cookie: " + *cookies);
        }
        auto begin = std::move(pending->start);
        begin(std::move(pending->request));
    };
    // The timer first: a source that answers at once cancels it.
    pending->timer =
        RunLoop::main().schedule(HTTPClient::kCookieWaitSeconds, [go] { go(std::nullopt); });
    std::string url = pending->request.url;
    source(url, [go](std::string cookies) { go(std::move(cookies)); });
}

}  // namespace

std::shared_ptr<HTTPClient> HTTPClient::create() {
    return std::shared_ptr<HTTPClient>(new HTTPClient());
}

HTTPClient::HTTPClient() : acceptable_(defaultAcceptableContentTypes()) {}

std::set<std::string> HTTPClient::defaultAcceptableContentTypes() {
    return {"application/json", "text/json", "text/javascript"};
}

void HTTPClient::GET(const std::string& url, Success success, Failure failure) {
    send("GET", url, std::move(success), std::move(failure));
}

void HTTPClient::POST(const std::string& url, Success success, Failure failure) {
    send("POST", url, std::move(success), std::move(failure));
}

void HTTPClient::clearCache() {
    assertMainThread("HTTPClient::clearCache");
    auto& cache = ReplyCache::shared();
    cache.replies.clear();
    // Copied: a clearer may register another one.
    auto clearers = cache.clearers;
    for (auto& clear : clearers)
        if (clear) clear();
}

void HTTPClient::addCacheClearer(std::function<void()> clearer) {
    ReplyCache::shared().clearers.push_back(std::move(clearer));
}

std::size_t HTTPClient::cachedReplyCount() {
    return ReplyCache::shared().replies.size();
}

void HTTPClient::setCookieSource(CookieSource source) {
    installedCookieSource() = std::move(source);
}

void HTTPClient::send(const std::string& method, const std::string& url, Success success,
                      Failure failure) {
    // The request holds the client until its callback has run, as callers
    // make a client, send and let go of it.
    auto self = sharedSelf(this);
    std::set<std::string> accepted;
    for (const auto& type : acceptable_) accepted.insert(mediaType(type));
    auto finish = [self, method, url, accepted, success = std::move(success),
                   failure = std::move(failure)](Result<HTTPResponse> result, bool fromCache) {
        auto fail = [&](const std::string& why) {
            Log::write("HTTPClient: " + method + " " + Log::excerpt(url, 200) + ": " + why);
            if (failure) failure(Error{why});
        };
        if (!result) return fail(result.error());
        const HTTPResponse& response = result.value();
        if (auto refused = contentTypeRefusal(response.contentType, accepted))
            return fail(*refused);
        auto json = parseJson(response.body);
        if (!json) return fail("not JSON: " + json.error());
        if (method == "GET" && !fromCache) ReplyCache::shared().store(url, response);
        if (success) success(json.value());
    };

    if (method == "GET") {
        if (auto cached = ReplyCache::shared().fresh(url)) {
            // Answered later all the same, never within the call.
            RunLoop::main().post([finish = std::move(finish), cached = std::move(*cached)] {
                finish(cached, true);
            });
            return;
        }
    }
    HTTPRequest request;
    request.method = method;
    request.url = url;
    request.limits = limits_;
    request.headers.push_back("Accept: " + mediaTypeList(accepted));
    // No parameters are ever sent, so no body: the request encoding has
    // nothing to encode and sets no Content-Type (a JSON POST with all its
    // data in the address goes out bare).
    startWithCookies(
        method, std::move(request), [finish = std::move(finish)](HTTPRequest ready) mutable {
            DataLoader::send(std::move(ready),
                             [finish = std::move(finish)](Result<HTTPResponse> result) mutable {
                                 finish(std::move(result), false);
                             });
        });
}

}  // namespace foundation
