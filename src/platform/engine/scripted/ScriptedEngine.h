#pragma once
// A web engine for unit tests: runs no JavaScript and loads nothing. Tests
// say what evaluations return and feed navigations, progress and load ends;
// every call the web view makes is recorded.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/WebEngine.h"

namespace engine {

class ScriptedEngine : public WebEngine {
public:
    ScriptedEngine();
    ~ScriptedEngine() override;
    const char* name() const override { return "scripted"; }

    // Every engine made by the factory while tests run, newest last; entries
    // are cleared when an engine is destroyed.
    static std::vector<ScriptedEngine*> live();
    // Install this engine's factory (the default).
    static void install();

    // --- scripted answers -------------------------------------------------
    // The result of evaluating exactly this script (nothing by default).
    void setScriptResult(const std::string& script, std::optional<std::string> result);
    // Default result for scripts that have no explicit answer.
    void setDefaultScriptResult(std::optional<std::string> result) { defaultResult_ = result; }
    // Scripts are answered before evaluateJavaScript returns (the default),
    // or on a later turn of the main run loop, as the real engine answers.
    static void setAnswersScriptsLater(bool later);
    // What "navigator.userAgent" returns when no custom agent is set.
    static void setEngineUserAgent(const std::string& userAgent);
    static std::string engineUserAgent();
    // The Cookie header the shared store gives for every address (empty by
    // default), and the addresses asked for so far.
    static void setCookieHeader(const std::string& header);
    // The Cookie header for addresses of one host (its name, any port, letter
    // case ignored), in place of the one for every address.
    static void setCookieHeaderForHost(const std::string& host, const std::string& header);
    static std::vector<std::string> cookieQueries();
    static void resetCookies();
    // While held, the store keeps its answers until they are released (a
    // test then acts between the question and the answer); off by default:
    // it answers before cookiesForURL returns.
    static void setHoldsCookieAnswers(bool hold);
    static void releaseHeldCookieAnswers();
    // The scripted store's answer (installed as the cookie source).
    static void answerCookies(const std::string& url, CookieCallback done);
    // The scripted caches: how often they were emptied (installed as the
    // cache clearer).
    static void clearCachedResponses();
    static int cachedResponsesClearCount();
    static void resetCachedResponsesClearCount();

    // --- feeding events as a page would -----------------------------------
    // Asks the client; returns its answer. On YES for a main-frame load, the
    // engine's URL becomes the request's.
    bool navigate(const std::string& url, NavigationType type);
    void startLoad();             // engineDidStartLoad
    void progress(double value);  // engineEstimatedProgress
    void finishLoad();            // engineDidFinishLoad
    void failLoad(const std::string& error);
    void stopLoad();  // engineDidStopLoad: stopped, interrupted or replaced
    // A main-frame load toward `url` that has started and not committed:
    // currentURL() gives its address at once, committedURL() still the
    // document before, as on the real engine.
    void beginMainFrameLoad(const std::string& url);
    void commitMainFrameLoad();
    // The subframes' documents as reported (and surveyed, unless the survey
    // is given an answer of its own: nothing for a page that cannot tell).
    void setSubframeDocuments(std::vector<FrameDocument> documents);
    void setSurveyAnswer(std::optional<std::vector<FrameDocument>> answer);

    // --- what the web view asked ------------------------------------------
    // A number of its own for each engine made, from 1; relatedTo() is the
    // number of the engine this one was made related to (makeRelated), 0
    // for an engine made fresh.
    std::uint64_t serial() const { return serial_; }
    std::uint64_t relatedTo() const { return relatedTo_; }
    const std::vector<std::string>& loadedURLs() const { return loaded_; }
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }
    int reloadCount() const { return reloads_; }
    const std::string& customUserAgent() const { return customUserAgent_; }
    graphics::Point scrollOffset() const { return scroll_; }
    int scrollCount() const { return scrollCount_; }
    bool lastScrollAnimated() const { return lastScrollAnimated_; }
    int touchClicksCancelled() const { return touchClicksCancelled_; }

    // WebEngine
    void loadRequest(const foundation::URLRequest& request) override;
    void reload() override;
    // A load under way ends as stopped, as on the real engine.
    void stopLoading() override;
    bool isLoading() const override { return loading_; }
    std::string currentURL() const override { return pendingURL_.value_or(url_); }
    std::string committedURL() const override { return url_; }
    bool mainFrameLoadPending() const override { return pendingURL_.has_value(); }
    std::vector<FrameDocument> knownSubframeDocuments() const override { return subframes_; }
    // Answered as scripts are (setAnswersScriptsLater).
    void surveySubframes(FrameSurveyCallback done) override;
    void evaluateJavaScript(const std::string& script, ScriptCallback done) override;
    void setCustomUserAgent(const std::string& userAgent) override { customUserAgent_ = userAgent; }
    void scrollTo(graphics::Point offset, bool animated) override;
    void setGeometry(graphics::Rect frame, bool visible) override {
        frame_ = frame;
        visible_ = visible;
    }
    void snapshot(SnapshotCallback done) override;
    std::unique_ptr<WebEngine> makeRelated() override;
    void cancelTouchClick() override { ++touchClicksCancelled_; }

private:
    std::uint64_t serial_;
    std::uint64_t relatedTo_ = 0;
    static bool& answersLater();
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    std::map<std::string, std::optional<std::string>> results_;
    std::optional<std::string> defaultResult_;
    std::vector<std::string> loaded_, scripts_;
    std::string url_, customUserAgent_;
    std::optional<std::string> pendingURL_;
    std::vector<FrameDocument> subframes_;
    std::optional<std::optional<std::vector<FrameDocument>>> surveyAnswer_;
    int reloads_ = 0;
    bool loading_ = false;
    graphics::Point scroll_;
    int scrollCount_ = 0;
    bool lastScrollAnimated_ = false;
    int touchClicksCancelled_ = 0;
    graphics::Rect frame_;
    bool visible_ = false;
};

}  // namespace engine
