#pragma once
// The real engine behind ui::WebView: one WebKitWebView of WebKitGTK 6.0.
//
// Every web view of the process shares one web context and one network
// session (WebKitProcessContext). Each has its own settings and user-content
// manager, so a custom user agent belongs to one view only. All client calls
// come on the main thread, from WebKit's signals or async replies.
//
// What the client hears of one load: engineShouldStartLoad (main frame and
// subframes, answered there and then), engineDidStartLoad, progress 0, the
// estimates in between, then one end: progress 1 and engineDidFinishLoad;
// engineDidFailLoad and then progress 1; or progress 1 and engineDidStopLoad
// for a load that was stopped, interrupted by a response WebKit does not
// show (a file it would download) or replaced by another, none of which is a
// failure. A navigation the client refuses starts no load. A page's request
// for a new window is asked with its own type and then loads in this view,
// without asking again.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/WebEngine.h"
#include "platform/engine/webkit/MouseTouchEmulation.h"
#include "platform/engine/webkit/PageFrames.h"
#include "platform/engine/webkit/PagePullGesture.h"

namespace engine {

class UserAgentOverride;

class WebKitEngine : public WebEngine {
public:
    WebKitEngine();
    ~WebKitEngine() override;
    WebKitEngine(const WebKitEngine&) = delete;
    WebKitEngine& operator=(const WebKitEngine&) = delete;
    const char* name() const override { return "webkit"; }

    // Where cookies (cookies.txt, Mozilla format) and website data persist.
    // Call before the first engine is made.
    static void setDataDirectory(const std::string& directory);
    // The folder of the web-process extension that carries custom user
    // agents to the network. Call before the first engine is made.
    static void setExtensionDirectory(const std::string& directory);
    // The cookie file HTTP code can read; empty without a data directory.
    static std::string cookieFile();
    // Makes ui::WebView use this engine from now on.
    static void install();
    // Every engine alive, oldest first (for the desktop runner).
    static std::vector<WebKitEngine*> live();
    // Called after any engine's setGeometry, so the runner can place widgets.
    static void setGeometryListener(std::function<void(WebKitEngine&)> listener);

    // The WebKitWebView, for the runner to put in its window.
    GtkWidget* widget() const { return GTK_WIDGET(view_); }
    WebKitWebView* webView() const { return view_; }
    graphics::Rect frameInWindow() const { return frame_; }
    bool isVisible() const { return visible_; }

    // WebEngine
    void loadRequest(const foundation::URLRequest& request) override;
    void reload() override;
    void stopLoading() override;
    bool isLoading() const override;
    std::string currentURL() const override;
    // A result that arrives after this engine is destroyed is dropped.
    void evaluateJavaScript(const std::string& script, ScriptCallback done) override;
    void setCustomUserAgent(const std::string& userAgent) override;
    void scrollTo(graphics::Point offset, bool animated) override;
    void setGeometry(graphics::Rect frameInWindow, bool visible) override;
    // The surface lives until the callback returns; keep it with
    // cairo_surface_reference. Dropped when this engine is destroyed first.
    void snapshot(SnapshotCallback done) override;
    // A view related to this one: it runs in this view's web process and
    // network session (WebKit's related views, as for window.open), with
    // settings and user content of its own.
    std::unique_ptr<WebEngine> makeRelated() override;
    // The committed document and the subframes' documents (PageFrames.h).
    std::string committedURL() const override { return frames_->committedURL(); }
    bool mainFrameLoadPending() const override { return frames_->mainFrameLoadPending(); }
    std::vector<FrameDocument> knownSubframeDocuments() const override {
        return frames_->knownSubframeDocuments();
    }
    void surveySubframes(FrameSurveyCallback done) override { frames_->survey(std::move(done)); }

    // Touches from the mouse (see MouseTouchEmulation.h); on by default.
    void setMouseTouchEmulation(bool enabled);
    bool mouseTouchEmulation() const;
    // Delivers one touch to the page at a point of the widget, as a press,
    // drag or release of the mouse does while the emulation is on.
    void emulateTouch(TouchPhase phase, graphics::Point pointInView);
    // WebEngine: the mouse's press under way makes no click when let go.
    void cancelTouchClick() override;

private:
    // Related to that view when one is given.
    explicit WebKitEngine(WebKitWebView* related);
    static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
    static gboolean onLoadFailed(WebKitWebView* view, WebKitLoadEvent event, char* uri,
                                 GError* error, gpointer self);
    static void onProgress(GObject* view, GParamSpec* property, gpointer self);

    bool decideNavigation(WebKitPolicyDecision* decision, bool newWindow);
    // Reports the end of the load under way, once: progress 1, then
    // finished or stopped (a failure was reported when it came).
    void endLoad();
    void closeProgress();
    // Runs a script the page cannot tell from its own, for scrolling.
    void runQuietly(const std::string& script);
    // A point of the widget in the page's client coordinates.
    graphics::Point clientPoint(graphics::Point pointInView) const;
    // Delivers a touch of the mouse's; `delivered` runs once the page has
    // handled it and the navigations its handlers asked for have left.
    void deliverTouch(const MouseTouchEmulation::Touch& touch, std::function<void()> delivered);

    WebKitWebView* view_ = nullptr;
    GCancellable* cancellable_ = nullptr;
    std::unique_ptr<UserAgentOverride> agent_;
    std::unique_ptr<MouseTouchEmulation> touch_;
    // Pulls past the top of the page, for the client's scroll view.
    std::unique_ptr<PagePullGesture> pull_;
    // What the page's frames hold.
    std::unique_ptr<PageFrames> frames_;
    // Cleared in the destructor: lets a handler see that a client call
    // destroyed this engine.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
    // A new-window request the client allowed and that now loads here; its
    // navigation is not asked twice.
    std::string approvedURI_;
    // False while the view shows the empty document it starts with.
    bool documentCommitted_ = false;
    // Between a load's start and the report of its end.
    bool loadOpen_ = false;
    bool loadFailed_ = false;
    // Stopped, interrupted by a response it does not show, or replaced.
    bool loadInterrupted_ = false;
    // Between a load's start and its progress of 1.
    bool progressOpen_ = false;
    graphics::Rect frame_;
    bool visible_ = true;
};

}  // namespace engine
