#include "platform/engine/webkit/WebKitEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/engine/webkit/GtkCompat.h"
#include "platform/engine/webkit/UserAgentOverride.h"
#include "platform/engine/webkit/WebKitCaches.h"
#include "platform/engine/webkit/WebKitCookies.h"
#include "platform/engine/webkit/WebKitProcessContext.h"
#include "platform/foundation/Log.h"

namespace engine {

namespace {

std::vector<WebKitEngine*>& registry() {
    static std::vector<WebKitEngine*> engines;
    return engines;
}

std::function<void(WebKitEngine&)>& geometryListener() {
    static std::function<void(WebKitEngine&)> listener;
    return listener;
}

NavigationType navigationType(WebKitNavigationType type) {
    switch (type) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED:
            return NavigationType::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED:
            return NavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD:
            return NavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD:
            return NavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED:
            return NavigationType::FormResubmitted;
        case WEBKIT_NAVIGATION_TYPE_OTHER:
            break;
    }
    return NavigationType::Other;
}

// Ends that are no failure of the page: a load stopped or replaced by
// another, and one interrupted by a policy change (a response WebKit does
// not show, such as a file it would download).
bool isRequestedInterruption(const GError* error) {
    return g_error_matches(error, WEBKIT_POLICY_ERROR,
                           WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) ||
           g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
}

std::optional<std::string> scriptResultText(JSCValue* value) {
    if (!value || jsc_value_is_undefined(value) || jsc_value_is_null(value)) return std::nullopt;
    char* text = jsc_value_to_string(value);
    if (!text) return std::nullopt;
    std::string result(text);
    g_free(text);
    return result;
}

// Frees the error of an asynchronous call; true when the call was
// cancelled (its engine is gone and nobody waits for the answer), else
// logged as "WebKitEngine: <what>: <message>".
bool cancelledOrLogged(GError* error, const char* what) {
    bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    if (!cancelled) foundation::Log::writef("WebKitEngine: %s: %s", what, error->message);
    g_error_free(error);
    return cancelled;
}

struct PendingScript {
    ScriptCallback done;
};

void onScriptFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingScript> pending(static_cast<PendingScript*>(data));
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) {
        bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (g_error_matches(error, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT))
            foundation::Log::writef("WebKitEngine: script result has no text form (%s)",
                                    error->message);
        else if (!cancelled)
            foundation::Log::writef("WebKitEngine: script failed: %s", error->message);
        g_error_free(error);
        // The engine that asked is gone: nobody waits for this answer.
        if (cancelled) return;
        if (pending->done) pending->done(std::nullopt);
        return;
    }
    auto text = scriptResultText(value);
    g_object_unref(value);
    if (pending->done) pending->done(std::move(text));
}

// Whether the page is at its top at a point of its viewport: the document
// and every element under the point that scrolls, through the frames the
// page may script. Only an element that scrolls has a scrollTop above 0.
std::string atTopScript(graphics::Point clientPoint) {
    char call[80];
    std::snprintf(call, sizeof call, "(%.17g, %.17g)",
                  std::isfinite(clientPoint.x) ? clientPoint.x : 0,
                  std::isfinite(clientPoint.y) ? clientPoint.y : 0);
    return std::string(R"JS((function (x, y) {
  var view = window;
  for (var depth = 0; view && depth < 16; depth++) {
    var doc = view.document;
    if ((view.scrollY || 0) > 0) return false;
    var element = doc.elementFromPoint(x, y);
    for (var node = element; node; node = node.parentElement)
      if (node.scrollTop > 0) return false;
    if (!element || !element.contentWindow) return true;
    var box = element.getBoundingClientRect();
    x -= box.left + element.clientLeft;
    y -= box.top + element.clientTop;
    try { view = element.contentWindow; view.document.body; } catch (e) { return true; }
  }
  return true;
}))JS") + call;
}

struct PendingTouch {
    std::function<void()> delivered;
};

void onTouchDelivered(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingTouch> pending(static_cast<PendingTouch*>(data));
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source),
                                                                            result, &error);
    if (value) g_object_unref(value);
    // Cancelled: the engine, and its emulation, are gone. Any other error
    // still lets the next touch go.
    if (error && cancelledOrLogged(error, "touch not delivered")) return;
    pending->delivered();
}

struct PendingSnapshot {
    SnapshotCallback done;
};

void onSnapshotFinished(GObject* source, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingSnapshot> pending(static_cast<PendingSnapshot*>(data));
    GError* error = nullptr;
    GdkTexture* texture =
        webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) {
        if (cancelledOrLogged(error, "snapshot failed")) return;
        if (pending->done) pending->done(nullptr);
        return;
    }
    cairo_surface_t* surface = gtk_compat::textureToSurface(texture);
    g_object_unref(texture);
    if (pending->done) pending->done(surface);
    if (surface) cairo_surface_destroy(surface);
}

}  // namespace

// --- process-wide ----------------------------------------------------------

void WebKitEngine::setDataDirectory(const std::string& directory) {
    WebKitProcessContext::setDataDirectory(directory);
}

void WebKitEngine::setExtensionDirectory(const std::string& directory) {
    WebKitProcessContext::setExtensionDirectory(directory);
}

std::string WebKitEngine::cookieFile() {
    return WebKitProcessContext::cookieFile();
}

void WebKitEngine::install() {
    setWebEngineFactory([] { return std::make_unique<WebKitEngine>(); },
                        [] { return WebKitProcessContext::engineUserAgent(); });
    setCookieSource(&readWebKitCookies);
    setCachedResponsesClearer(&clearWebKitCachedResponses);
}

std::vector<WebKitEngine*> WebKitEngine::live() {
    return registry();
}

void WebKitEngine::setGeometryListener(std::function<void(WebKitEngine&)> listener) {
    geometryListener() = std::move(listener);
}

// --- life ------------------------------------------------------------------

WebKitEngine::WebKitEngine() : WebKitEngine(nullptr) {}

std::unique_ptr<WebEngine> WebKitEngine::makeRelated() {
    return std::unique_ptr<WebEngine>(new WebKitEngine(view_));
}

WebKitEngine::WebKitEngine(WebKitWebView* related) {
    WebKitSettings* settings = webkit_settings_new();
    WebKitUserContentManager* content = webkit_user_content_manager_new();
    agent_ = std::make_unique<UserAgentOverride>(settings, content);
    // Construct-only properties: the shared context and session, and this
    // view's own settings and user content (the custom agent lives there).
    // A related view takes context and session from the view it is related
    // to (WebKit refuses them given twice) and shares its web process.
    view_ = WEBKIT_WEB_VIEW(
        related
            ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", settings,
                           "user-content-manager", content, nullptr)
            : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", WebKitProcessContext::webContext(),
                           "network-session", WebKitProcessContext::networkSession(), "settings",
                           settings, "user-content-manager", content, nullptr));
    g_object_ref_sink(view_);
    g_object_unref(content);
    g_object_unref(settings);
    cancellable_ = g_cancellable_new();

    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(onLoadChanged), this);
    g_signal_connect(view_, "load-failed", G_CALLBACK(onLoadFailed), this);
    g_signal_connect(view_, "notify::estimated-load-progress", G_CALLBACK(onProgress), this);
    touch_ = std::make_unique<MouseTouchEmulation>(
        view_, [this](const MouseTouchEmulation::Touch& touch, std::function<void()> delivered) {
            deliverTouch(touch, std::move(delivered));
        });
    PagePullGesture::Handlers pull;
    pull.askAtTop = [this](graphics::Point pointInView, std::function<void(bool)> answer) {
        evaluateJavaScript(atTopScript(clientPoint(pointInView)),
                           [answer = std::move(answer)](std::optional<std::string> result) {
                               answer(result.value_or(std::string()) == "true");
                           });
    };
    pull.pulledDistance = [this] { return client_ ? client_->enginePulledDistance() : 0; };
    pull.began = [this] {
        if (client_) client_->enginePullBegan();
    };
    pull.moved = [this](double distance) {
        if (client_) client_->enginePullMoved(distance);
    };
    pull.ended = [this] {
        if (client_) client_->enginePullEnded();
    };
    pull_ = std::make_unique<PagePullGesture>(view_, std::move(pull));
    frames_ = std::make_unique<PageFrames>(view_);
    registry().push_back(this);
}

WebKitEngine::~WebKitEngine() {
    *alive_ = false;
    std::erase(registry(), this);
    // Replies still in flight see the cancellation and drop their callbacks.
    g_cancellable_cancel(cancellable_);
    g_object_unref(cancellable_);
    g_signal_handlers_disconnect_by_data(view_, this);
    frames_.reset();
    pull_.reset();
    touch_.reset();
    webkit_web_view_stop_loading(view_);
    if (!gtk_compat::removeFromParent(GTK_WIDGET(view_)))
        foundation::Log::write("WebKitEngine: web view left in an unknown container");
    agent_.reset();
    g_object_unref(view_);
}

// --- navigation ------------------------------------------------------------

void WebKitEngine::loadRequest(const foundation::URLRequest& request) {
    if (request.method != "GET")
        foundation::Log::writef("WebKitEngine: %s request for %s loaded as GET",
                                request.method.c_str(), request.url.c_str());
    webkit_web_view_load_uri(view_, request.url.c_str());
}

void WebKitEngine::reload() {
    webkit_web_view_reload(view_);
}

void WebKitEngine::stopLoading() {
    webkit_web_view_stop_loading(view_);
}

bool WebKitEngine::isLoading() const {
    return webkit_web_view_is_loading(view_);
}

std::string WebKitEngine::currentURL() const {
    const char* uri = webkit_web_view_get_uri(view_);
    return uri ? uri : "";
}

gboolean WebKitEngine::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    switch (type) {
        case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
            return self->decideNavigation(decision, false);
        case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
            return self->decideNavigation(decision, true);
        case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
            break;
    }
    return FALSE;  // WebKit's own choice for responses
}

bool WebKitEngine::decideNavigation(WebKitPolicyDecision* decision, bool newWindow) {
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    const char* uri = webkit_uri_request_get_uri(request);
    const char* method = webkit_uri_request_get_http_method(request);
    std::string target = uri ? uri : "";

    // An approval covers only the navigation that follows it at once.
    std::string approved = std::exchange(approvedURI_, std::string());
    if (!newWindow && !approved.empty() && target == approved) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }

    bool allowed = true;
    if (client_) {
        auto alive = alive_;
        allowed = client_->engineShouldStartLoad(
            {target, method ? method : "GET"},
            navigationType(webkit_navigation_action_get_navigation_type(action)));
        if (!*alive) {
            // The client destroyed this engine while deciding; the view
            // goes with it, so nothing should load.
            webkit_policy_decision_ignore(decision);
            return TRUE;
        }
    }
    if (!allowed) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (newWindow) {
        // This engine has one view: a page that asks for a new window gets
        // the load in its own, decided once.
        webkit_policy_decision_ignore(decision);
        approvedURI_ = target;
        webkit_web_view_load_request(view_, request);
        return TRUE;
    }
    webkit_policy_decision_use(decision);
    return TRUE;
}

void WebKitEngine::onLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    auto alive = self->alive_;
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            // WebKit ends a replaced load before it starts the next one; if
            // that end ever goes missing, the client still hears of it.
            self->endLoad();
            if (!*alive) return;
            self->loadFailed_ = false;
            self->loadInterrupted_ = false;
            self->loadOpen_ = true;
            self->progressOpen_ = true;
            if (self->client_) self->client_->engineDidStartLoad();
            // WebKit's estimate starts at 0.1, before the load is even
            // decided; the client's progress runs from 0 at the start.
            if (*alive && self->client_) self->client_->engineEstimatedProgress(0);
            break;
        case WEBKIT_LOAD_FINISHED:
            self->endLoad();
            break;
        case WEBKIT_LOAD_COMMITTED:
            self->documentCommitted_ = true;
            break;
        case WEBKIT_LOAD_REDIRECTED:
            break;
    }
}

gboolean WebKitEngine::onLoadFailed(WebKitWebView*, WebKitLoadEvent, char* uri, GError* error,
                                    gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    if (isRequestedInterruption(error)) {
        // Not a failure; FINISHED follows and reports the stop.
        self->loadInterrupted_ = true;
        return TRUE;
    }
    self->loadFailed_ = true;
    foundation::Log::writef("WebKitEngine: load of %s failed: %s", uri ? uri : "(none)",
                            error ? error->message : "unknown error");
    if (self->client_) self->client_->engineDidFailLoad(error ? error->message : "load failed");
    // Handled: the page stays as it was, without WebKit's error page.
    return TRUE;
}

void WebKitEngine::onProgress(GObject* view, GParamSpec*, gpointer data) {
    auto* self = static_cast<WebKitEngine*>(data);
    double progress = webkit_web_view_get_estimated_load_progress(WEBKIT_WEB_VIEW(view));
    // Only between a load's start and its end: WebKit also moves the
    // estimate for navigations that are still being decided.
    if (!self->progressOpen_) return;
    if (progress >= 1.0) {
        self->closeProgress();
        return;
    }
    if (self->client_) self->client_->engineEstimatedProgress(progress);
}

void WebKitEngine::endLoad() {
    auto alive = alive_;
    closeProgress();
    if (!*alive || !loadOpen_) return;
    loadOpen_ = false;
    if (!client_) return;
    // WebKit ends a failed load with FINISHED too; the client heard of the
    // failure when it came.
    if (loadFailed_) return;
    if (loadInterrupted_)
        client_->engineDidStopLoad();
    else
        client_->engineDidFinishLoad();
}

void WebKitEngine::closeProgress() {
    // Every started load ends its progress at 1, finished, failed or stopped.
    if (!progressOpen_) return;
    progressOpen_ = false;
    if (client_) client_->engineEstimatedProgress(1.0);
}

// --- scripts ---------------------------------------------------------------

void WebKitEngine::evaluateJavaScript(const std::string& script, ScriptCallback done) {
    auto* pending = new PendingScript{std::move(done)};
    webkit_web_view_evaluate_javascript(view_, script.c_str(), static_cast<gssize>(script.size()),
                                        nullptr, nullptr, cancellable_, onScriptFinished, pending);
}

void WebKitEngine::runQuietly(const std::string& script) {
    evaluateJavaScript(script, nullptr);
}

void WebKitEngine::setCustomUserAgent(const std::string& userAgent) {
    if (!agent_->apply(userAgent)) return;
    // User scripts reach documents that load later, not the empty document
    // a view starts with; scripts run there must see the agent too.
    if (!documentCommitted_)
        runQuietly(UserAgentOverride::navigatorScript(
            userAgent.empty() ? WebKitProcessContext::engineUserAgent() : userAgent));
}

void WebKitEngine::scrollTo(graphics::Point offset, bool animated) {
    char script[160];
    std::snprintf(script, sizeof script,
                  "window.scrollTo({left: %.17g, top: %.17g, behavior: '%s'});", offset.x, offset.y,
                  animated ? "smooth" : "instant");
    runQuietly(script);
}

// --- touches from the mouse --------------------------------------------------

void WebKitEngine::setMouseTouchEmulation(bool enabled) {
    touch_->setEnabled(enabled);
}

bool WebKitEngine::mouseTouchEmulation() const {
    return touch_->isEnabled();
}

void WebKitEngine::cancelTouchClick() {
    touch_->cancelClick();
}

graphics::Point WebKitEngine::clientPoint(graphics::Point pointInView) const {
    // The page's client coordinates are the widget's, divided by the zoom.
    double zoom = webkit_web_view_get_zoom_level(view_);
    if (!(zoom > 0)) zoom = 1;
    return {pointInView.x / zoom, pointInView.y / zoom};
}

void WebKitEngine::emulateTouch(TouchPhase phase, graphics::Point pointInView) {
    runQuietly(touchEventScript(phase, clientPoint(pointInView)));
}

void WebKitEngine::deliverTouch(const MouseTouchEmulation::Touch& touch,
                                std::function<void()> delivered) {
    std::string body = touchEventScript(touch.phase, clientPoint(touch.pointInView));
    if (touch.noClick) body += noClickScript();
    // The page's handlers ask for navigations that leave on a timer of no
    // delay (the engine's navigation scheduler); the answer waits for two
    // turns of timers of its own, so that those navigations have been put
    // to this process before it.
    body +=
        "return new Promise(function (done) {"
        "  setTimeout(function () { setTimeout(done, 0); }, 0);"
        "});";
    auto* pending = new PendingTouch{std::move(delivered)};
    webkit_web_view_call_async_javascript_function(
        view_, body.c_str(), static_cast<gssize>(body.size()), nullptr, nullptr, nullptr,
        cancellable_, onTouchDelivered, pending);
}

// --- placement and pictures -------------------------------------------------

void WebKitEngine::setGeometry(graphics::Rect frameInWindow, bool visible) {
    frame_ = frameInWindow;
    visible_ = visible;
    if (auto& listener = geometryListener()) listener(*this);
}

void WebKitEngine::snapshot(SnapshotCallback done) {
    auto* pending = new PendingSnapshot{std::move(done)};
    webkit_web_view_get_snapshot(view_, WEBKIT_SNAPSHOT_REGION_VISIBLE,
                                 WEBKIT_SNAPSHOT_OPTIONS_NONE, cancellable_, onSnapshotFinished,
                                 pending);
}

}  // namespace engine
