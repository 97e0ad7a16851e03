/*
 * A scripted web engine for tests: each instance registers itself in a process-wide list under a
 * serial number, and install() hooks the factory, the cookie source and the cache clearer into the
 * shared WebEngine hooks. The cookie store, the cache-clear count, the engine user agent and the
 * answer-later switch are statics shared by every engine, so a test resets them between cases.
 * Per-engine state holds the committed and pending URLs, the subframes, the scripted results and a
 * record of each call. Answers deferred to the main run loop capture a weak pointer to alive_,
 * which dies with the engine, so a late answer for a destroyed engine is dropped.
 */
#include "platform/engine/scripted/ScriptedEngine.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"

namespace engine {

namespace {
// A function-local static, so the list exists before any engine's constructor pushes to it,
// whatever the order of static initialisation.
std::vector<ScriptedEngine*>& registry() {
    static std::vector<ScriptedEngine*> engines;
    return engines;
}
std::string& engineAgent() {
    static std::string agent =
        "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";
    return agent;
}
}  // namespace

ScriptedEngine::ScriptedEngine() {
    // Never reset: serials keep rising across every engine made in the process, related or fresh,
    // starting at 1.
    static std::uint64_t made = 0;
    serial_ = ++made;
    registry().push_back(this);
}

// The related engine takes the next serial from the constructor; only relatedTo_ marks the link.
// For example, if engine 3 is the newest, its related engine gets serial 4 and relatedTo 3.
std::unique_ptr<WebEngine> ScriptedEngine::makeRelated() {
    auto related = std::make_unique<ScriptedEngine>();
    related->relatedTo_ = serial_;
    return related;
}

ScriptedEngine::~ScriptedEngine() {
    // Removes every entry equal to this, so live() no longer lists a destroyed engine.
    std::erase(registry(), this);
}

std::vector<ScriptedEngine*> ScriptedEngine::live() {
    // A copy of the list, not a reference to it.
    return registry();
}

void ScriptedEngine::install() {
    setWebEngineFactory([] { return std::make_unique<ScriptedEngine>(); },
                        [] { return engineAgent(); });
    setCookieSource(&ScriptedEngine::answerCookies);
    setCachedResponsesClearer(&ScriptedEngine::clearCachedResponses);
}

namespace {
int& cachedResponsesClears() {
    // One count shared by all engines, not kept per engine.
    static int count = 0;
    return count;
}
}  // namespace

void ScriptedEngine::clearCachedResponses() {
    ++cachedResponsesClears();
}

int ScriptedEngine::cachedResponsesClearCount() {
    return cachedResponsesClears();
}

void ScriptedEngine::resetCachedResponsesClearCount() {
    cachedResponsesClears() = 0;
}

namespace {
// header is the fallback for every address; byHost overrides it per host; held pairs each address
// with its waiting callback.
struct ScriptedCookies {
    std::string header;
    std::map<std::string, std::string> byHost;  // lower-case host names
    std::vector<std::string> queries;
    bool hold = false;
    std::vector<std::pair<std::string, CookieCallback>> held;  // address, answer
};
ScriptedCookies& scriptedCookies() {
    static ScriptedCookies cookies;
    return cookies;
}
std::string lowercased(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
std::string cookieHeaderFor(const std::string& url) {
    const auto& cookies = scriptedCookies();
    // An address that fails to parse, or whose host has no entry, gets the shared header. A host
    // "Example.COM" matches an entry set for "example.com", since both sides are lowercased.
    if (auto parsed = foundation::URL::parse(url)) {
        auto it = cookies.byHost.find(lowercased(parsed->host()));
        if (it != cookies.byHost.end()) return it->second;
    }
    return cookies.header;
}
}  // namespace

void ScriptedEngine::setCookieHeader(const std::string& header) {
    scriptedCookies().header = header;
}

void ScriptedEngine::setCookieHeaderForHost(const std::string& host, const std::string& header) {
    scriptedCookies().byHost[lowercased(host)] = header;
}

std::vector<std::string> ScriptedEngine::cookieQueries() {
    return scriptedCookies().queries;
}

void ScriptedEngine::resetCookies() {
    // Also drops any held answers without calling them, and turns holding off again.
    scriptedCookies() = {};
}

void ScriptedEngine::setHoldsCookieAnswers(bool hold) {
    scriptedCookies().hold = hold;
}

void ScriptedEngine::releaseHeldCookieAnswers() {
    auto held = std::move(scriptedCookies().held);
    // A moved-from vector is only valid, not guaranteed empty; clearing it means answers held
    // again by callbacks during the loop start a fresh list. Each released answer reads the header
    // as it stands now, not as it stood when asked.
    scriptedCookies().held.clear();
    for (auto& [url, done] : held) done(cookieHeaderFor(url));
}

void ScriptedEngine::answerCookies(const std::string& url, CookieCallback done) {
    // Recorded even when no callback is given.
    scriptedCookies().queries.push_back(url);
    if (!done) return;
    if (scriptedCookies().hold)
        scriptedCookies().held.emplace_back(url, std::move(done));
    else
        done(cookieHeaderFor(url));
}

bool& ScriptedEngine::answersLater() {
    static bool later = false;
    return later;
}

void ScriptedEngine::setAnswersScriptsLater(bool later) {
    answersLater() = later;
}

void ScriptedEngine::setScriptResult(const std::string& script, std::optional<std::string> result) {
    results_[script] = std::move(result);
}

void ScriptedEngine::setEngineUserAgent(const std::string& userAgent) {
    engineAgent() = userAgent;
}
std::string ScriptedEngine::engineUserAgent() {
    return engineAgent();
}

bool ScriptedEngine::navigate(const std::string& url, NavigationType type) {
    // With no client, every navigation is allowed.
    bool allowed = client_ ? client_->engineShouldStartLoad({url, "GET"}, type) : true;
    if (allowed) url_ = url;
    return allowed;
}

void ScriptedEngine::startLoad() {
    loading_ = true;
    if (client_) client_->engineDidStartLoad();
}

void ScriptedEngine::progress(double value) {
    if (client_) client_->engineEstimatedProgress(value);
}

void ScriptedEngine::finishLoad() {
    loading_ = false;
    if (client_) client_->engineDidFinishLoad();
}

void ScriptedEngine::failLoad(const std::string& error) {
    loading_ = false;
    if (client_) client_->engineDidFailLoad(error);
}

void ScriptedEngine::stopLoad() {
    loading_ = false;
    if (client_) client_->engineDidStopLoad();
}

void ScriptedEngine::beginMainFrameLoad(const std::string& url) {
    pendingURL_ = url;
}

void ScriptedEngine::commitMainFrameLoad() {
    // Without a pending load the URL stays, but the subframes are still cleared.
    if (pendingURL_) url_ = *pendingURL_;
    pendingURL_.reset();
    subframes_.clear();
}

void ScriptedEngine::setSubframeDocuments(std::vector<FrameDocument> documents) {
    subframes_ = std::move(documents);
}

void ScriptedEngine::setSurveyAnswer(std::optional<std::vector<FrameDocument>> answer) {
    surveyAnswer_ = std::move(answer);
}

void ScriptedEngine::surveySubframes(FrameSurveyCallback done) {
    if (!done) return;
    // An unset surveyAnswer_ falls back to subframes_; one set to an empty optional answers with
    // nothing at all.
    auto answer = surveyAnswer_.value_or(std::optional<std::vector<FrameDocument>>(subframes_));
    if (!answersLater()) {
        done(std::move(answer));
        return;
    }
    // The answer is copied now, so later changes to the subframes do not alter it.
    foundation::RunLoop::main().post([alive = std::weak_ptr<bool>(alive_), done, answer] {
        if (alive.lock()) done(answer);
    });
}

void ScriptedEngine::stopLoading() {
    // When idle, no engineDidStopLoad is sent.
    if (loading_) stopLoad();
}

void ScriptedEngine::loadRequest(const foundation::URLRequest& request) {
    loaded_.push_back(request.url);
    // Committed at once: a document of its own, with no frames yet.
    url_ = request.url;
    pendingURL_.reset();
    subframes_.clear();
}

void ScriptedEngine::reload() {
    ++reloads_;
}

void ScriptedEngine::evaluateJavaScript(const std::string& script, ScriptCallback done) {
    scripts_.push_back(script);
    // Precedence: an explicit result for this exact script wins, even an empty one; then the
    // user-agent query; then the default. The script is recorded even when no callback is given.
    std::optional<std::string> result = defaultResult_;
    if (auto it = results_.find(script); it != results_.end())
        result = it->second;
    else if (script == "navigator.userAgent")
        result = customUserAgent_.empty() ? engineAgent() : customUserAgent_;
    if (!done) return;
    if (!answersLater()) {
        done(result);
        return;
    }
    // As a real engine does: the answer comes on a later turn of the loop,
    // and never for an engine that is gone by then.
    foundation::RunLoop::main().post([alive = std::weak_ptr<bool>(alive_), done, result] {
        if (alive.lock()) done(result);
    });
}

void ScriptedEngine::scrollTo(graphics::Point offset, bool animated) {
    scroll_ = offset;
    ++scrollCount_;
    lastScrollAnimated_ = animated;
}

void ScriptedEngine::snapshot(SnapshotCallback done) {
    // Never produces an image.
    if (done) done(nullptr);
}

}  // namespace engine
