#include "platform/engine/WebEngine.h"

#include "platform/engine/scripted/ScriptedEngine.h"
#include "platform/foundation/HTTPClient.h"
#include "platform/foundation/Log.h"

namespace engine {

namespace {
struct Installed {
    WebEngineFactory factory = [] { return std::make_unique<ScriptedEngine>(); };
    UserAgentSource userAgent = [] { return ScriptedEngine::engineUserAgent(); };
    CookieSource cookies = [](const std::string& url, CookieCallback done) {
        ScriptedEngine::answerCookies(url, std::move(done));
    };
    CacheClearer clearCaches = [] { ScriptedEngine::clearCachedResponses(); };
};

Installed& installed() {
    static Installed engine;
    return engine;
}
}  // namespace

void setWebEngineFactory(WebEngineFactory factory, UserAgentSource ownUserAgent) {
    installed().factory = std::move(factory);
    installed().userAgent = std::move(ownUserAgent);
}

std::unique_ptr<WebEngine> makeWebEngine() {
    return installed().factory();
}

std::unique_ptr<WebEngine> makeWebEngine(WebEngine& opener) {
    if (auto related = opener.makeRelated()) return related;
    return makeWebEngine();
}

std::string engineUserAgent() {
    std::string agent = installed().userAgent ? installed().userAgent() : std::string();
    if (agent.empty()) {
        // A page would see some browser agent; an empty one would leave the
        // request's User-Agent header with only what the application appends.
        foundation::Log::write("web engine: the engine gives no user agent of its own; using \"" +
                               std::string(kFallbackUserAgent) + "\"");
        return kFallbackUserAgent;
    }
    return agent;
}

void setCookieSource(CookieSource source) {
    installed().cookies = std::move(source);
    // The HTTP client's requests carry the same store's cookies; it knows
    // no engine, so the engine hands it the way in.
    foundation::HTTPClient::setCookieSource(
        [](const std::string& url, CookieCallback done) { cookiesForURL(url, std::move(done)); });
}

void cookiesForURL(const std::string& url, CookieCallback done) {
    if (!done) return;
    if (!installed().cookies) {
        done({});
        return;
    }
    installed().cookies(url, std::move(done));
}

void setCachedResponsesClearer(CacheClearer clearer) {
    installed().clearCaches = std::move(clearer);
}

void removeAllCachedResponses() {
    if (installed().clearCaches) installed().clearCaches();
}

}  // namespace engine
