#pragma once
// The engine behind ui::WebView. Two exist: the WebKitGTK engine (the real
// one, src/platform/engine/webkit) and the scripted engine for unit tests
// (src/platform/engine/scripted), which runs no JavaScript.
#include <cairo.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/URL.h"
#include "platform/graphics/Geometry.h"

namespace engine {

// The platform's navigation types, with their numeric values.
enum class NavigationType {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

// What an engine reports, always on the main thread. Implemented by ui::WebView.
class WebEngineClient {
public:
    virtual ~WebEngineClient() = default;
    // Asked before every navigation of the main frame and of subframes; the
    // answer is given there and then.
    virtual bool engineShouldStartLoad(const foundation::URLRequest& request,
                                       NavigationType type) = 0;
    virtual void engineDidStartLoad() = 0;
    virtual void engineDidFinishLoad() = 0;
    virtual void engineDidFailLoad(const std::string& error) = 0;
    // A started load that ended neither finished nor failed: stopped,
    // interrupted by a response the engine does not show (a file it would
    // download), or replaced by another load. Not a failure.
    virtual void engineDidStopLoad() {}
    // The engine's own estimate, 0 to 1, while a load runs.
    virtual void engineEstimatedProgress(double progress) = 0;
    // The user pulls the page down past its top (a drag, or the wheel, that
    // starts while the page is at its top): begins, moves to the distance
    // pulled in points (from where the page was held), and is let go.
    virtual void enginePullBegan() {}
    virtual void enginePullMoved(double /*distance*/) {}
    virtual void enginePullEnded() {}
    // How far the page shows pulled down past its top now (a refresh under
    // way holds it down): a new pull starts from there.
    virtual double enginePulledDistance() const { return 0; }
};

using ScriptCallback = std::function<void(std::optional<std::string> result)>;
using SnapshotCallback = std::function<void(cairo_surface_t* surface)>;  // null on failure

// The document one frame of a page holds, as far as the engine can tell.
struct FrameDocument {
    // "scheme://host[:port]"; "null" for an opaque origin (a data: or
    // sandboxed document); empty when the engine cannot tell.
    std::string origin;
    // The document's address, for the log; may be empty.
    std::string address;
};
// Every subframe of the page, or nothing when the engine cannot tell.
using FrameSurveyCallback =
    std::function<void(std::optional<std::vector<FrameDocument>> subframes)>;

class WebEngine {
public:
    virtual ~WebEngine() = default;
    virtual const char* name() const = 0;
    // The client outlives no engine call: ui::WebView clears it in its destructor.
    void setClient(WebEngineClient* client) { client_ = client; }
    WebEngineClient* client() const { return client_; }

    virtual void loadRequest(const foundation::URLRequest& request) = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    virtual bool isLoading() const = 0;
    virtual std::string currentURL() const = 0;
    // Runs the script in the page; the callback gets the result as text (a
    // string result as is, other values converted to text, nothing for
    // undefined/null or an exception). The callback runs on the main thread,
    // on the real engine later, on the scripted one before this returns.
    virtual void evaluateJavaScript(const std::string& script, ScriptCallback done) = 0;
    // The user agent for every later request and for navigator.userAgent;
    // empty means the engine's own.
    virtual void setCustomUserAgent(const std::string& userAgent) = 0;
    // Scrolls the page (the web view's scroll view forwards content offsets).
    virtual void scrollTo(graphics::Point offset, bool animated) = 0;
    // Placement in window coordinates (points) and visibility, for engines
    // that show real content.
    virtual void setGeometry(graphics::Rect frameInWindow, bool visible) = 0;
    // A picture of the visible page, for screenshots.
    virtual void snapshot(SnapshotCallback done) = 0;
    // A new engine for a view opened from this one, sharing this engine's
    // page process (and so its memory) as a browser's window.open does, with
    // settings and scripts of its own. Null when this engine cannot share:
    // the caller then makes a fresh one.
    virtual std::unique_ptr<WebEngine> makeRelated() { return nullptr; }
    // The touch under way became a long press: letting go of it makes no
    // click in the page, as on the phone. Nothing when no touch is under
    // way, and on engines without touches of their own making.
    virtual void cancelTouchClick() {}

    // What the page is made of. currentURL() is the address of a load still
    // under way as soon as it starts; these tell the document that is on
    // screen, whose scripts are the ones that can ask for navigations.
    // The address of the document committed in the main frame; empty before
    // the first.
    virtual std::string committedURL() const { return currentURL(); }
    // True from the start of a main-frame load until its document commits
    // or the load ends.
    virtual bool mainFrameLoadPending() const { return false; }
    // The documents of the subframes that have reported, as they stand when
    // asked: each document reports before it can ask for a navigation.
    virtual std::vector<FrameDocument> knownSubframeDocuments() const { return {}; }
    // Every subframe of the page now, those that cannot report included
    // (with an empty origin); on the main thread, later on the real engine.
    virtual void surveySubframes(FrameSurveyCallback done) {
        if (done) done(std::nullopt);
    }

protected:
    WebEngineClient* client_ = nullptr;
};

using WebEngineFactory = std::function<std::unique_ptr<WebEngine>()>;
// The engine's own user agent, answered at once, without a page or a web
// process: what navigator.userAgent gives in a view with no custom agent.
using UserAgentSource = std::function<std::string()>;

// What a browser-like agent says when an engine cannot tell its own.
inline constexpr const char* kFallbackUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko)";

// The factory used by every ui::WebView made after it is set, with the
// engine's own user agent. Defaults to the scripted engine.
void setWebEngineFactory(WebEngineFactory factory, UserAgentSource ownUserAgent = {});
std::unique_ptr<WebEngine> makeWebEngine();
// An engine for a view opened from `opener`'s: related to it where the
// engine can (see WebEngine::makeRelated), else from the factory.
std::unique_ptr<WebEngine> makeWebEngine(WebEngine& opener);
// The installed engine's own user agent; kFallbackUserAgent when the engine
// gives none. Never empty.
std::string engineUserAgent();

// The cookies the web views' shared store holds for an address, as one
// Cookie header value ("a=1; b=2"; empty for none), session cookies
// included, so that HTTP requests made outside the engine carry them too.
using CookieCallback = std::function<void(std::string cookieHeader)>;
using CookieSource = std::function<void(const std::string& url, CookieCallback done)>;
// Installed with the engine's factory (each engine's install() sets both);
// it becomes foundation::HTTPClient's cookie source too.
void setCookieSource(CookieSource source);
// Main thread. `done` runs on the main thread: on the real engine on a later
// turn, on the scripted one before this returns.
void cookiesForURL(const std::string& url, CookieCallback done);

// Forgets every response the web views' shared caches keep (memory and
// disk), for all web views of the process at once.
using CacheClearer = std::function<void()>;
// Installed with the engine's factory (each engine's install() sets it).
void setCachedResponsesClearer(CacheClearer clearer);
// Main thread. The real engine finishes the work on a later turn.
void removeAllCachedResponses();

}  // namespace engine
