/*
 * Answers the page's touch URLs in a plain WebKitWebView. The decide-policy handler refuses each
 * navigation whose URI has the touch prefix. For a touch start it parses the point and asks the
 * page for the tag name of the element there, and onTagName asks for its src only when that is
 * "IMG". Each touch gets a heap-allocated query state that the tag-name callback frees. One
 * cancellable is shared by all queries and cancelled in the destructor.
 */
#include "roundtrip/BareLoop.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace roundtrip {

namespace {

// The start prefix extends the general one, so every touch start also matches kTouchPrefix and is
// refused before it is parsed.
constexpr const char* kTouchStartPrefix = "mirvatolsenweb:touch:start:";
constexpr const char* kTouchPrefix = "mirvatolsenweb:";

// The script's text value, or empty for an error or a cancelled call.
std::string finishText(GObject* source, GAsyncResult* result) {
    // A failed or cancelled call gives an empty string, which the "IMG" test in onTagName treats
    // as not a picture.
    GError* error = nullptr;
    JSCValue* value =
        webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    if (error) g_error_free(error);
    if (!value) return {};
    char* text = jsc_value_to_string(value);
    std::string copy = text ? text : "";
    g_free(text);
    g_object_unref(value);
    return copy;
}

// The point as "%f" prints it, as the application puts it into its script.
std::string scriptPoint(const std::string& x, const std::string& y) {
    // Text that does not parse becomes 0; "150" and "200" give "150.000000, 200.000000".
    char point[128];
    std::snprintf(point, sizeof point, "%f, %f", std::strtof(x.c_str(), nullptr),
                  std::strtof(y.c_str(), nullptr));
    return point;
}

struct SourceQuery {
    WebKitWebView* view;
    std::string point;
    GCancellable* cancellable;
};

void onSource(GObject* source, GAsyncResult* result, gpointer) {
    // The address is what a native side would keep; the trip is over.
    finishText(source, result);
}

void onTagName(GObject* source, GAsyncResult* result, gpointer data) {
    // The query is owned here and freed on every return path, including a non-picture answer and a
    // cancelled loop.
    std::unique_ptr<SourceQuery> query(static_cast<SourceQuery*>(data));
    if (finishText(source, result) != "IMG") return;
    // Once the destructor has cancelled, no second query is started.
    if (g_cancellable_is_cancelled(query->cancellable)) return;
    std::string script = "document.elementFromPoint(" + query->point + ").src";
    webkit_web_view_evaluate_javascript(query->view, script.c_str(), -1, nullptr, nullptr,
                                        query->cancellable, onSource, nullptr);
}

}  // namespace

// A fresh web context and an ephemeral session keep this view's state apart from any other view.
BareLoop::BareLoop(const std::string& url, int width, int height) {
    context_ = webkit_web_context_new();
    session_ = webkit_network_session_new_ephemeral();
    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_,
                                         "network-session", session_, nullptr));
    // Taking the floating reference makes view_ owned here, so it outlives the window's
    // destruction until the g_object_unref in the destructor.
    g_object_ref_sink(view_);
    cancellable_ = g_cancellable_new();
    g_signal_connect(view_, "decide-policy", G_CALLBACK(onDecidePolicy), this);

    window_ = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(window_), "bare loop");
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    gtk_window_set_child(GTK_WINDOW(window_), GTK_WIDGET(view_));
    gtk_window_present(GTK_WINDOW(window_));
    webkit_web_view_load_uri(view_, url.c_str());
}

BareLoop::~BareLoop() {
    // The order matters: stop pending answers, then detach the handler so no later decision
    // reaches this object, then stop loading, destroy the window, and only then drop the
    // references.
    g_cancellable_cancel(cancellable_);
    g_signal_handlers_disconnect_by_data(view_, this);
    webkit_web_view_stop_loading(view_);
    gtk_window_destroy(GTK_WINDOW(window_));
    g_object_unref(view_);
    g_object_unref(cancellable_);
    g_object_unref(session_);
    g_object_unref(context_);
}

gboolean BareLoop::onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                  WebKitPolicyDecisionType type, gpointer data) {
    // Other decision kinds, such as responses, get WebKit's default handling.
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // URIs without the touch prefix, such as the page's own load, go on normally.
    if (!uri || !g_str_has_prefix(uri, kTouchPrefix)) return FALSE;
    webkit_policy_decision_ignore(decision);
    // Only a touch start starts queries; a touch end is refused and nothing more.
    if (g_str_has_prefix(uri, kTouchStartPrefix)) {
        // For a start URI ending "150:200", rest is "150:200", the colon is at index 3, x is "150"
        // and y is "200". With no colon, the URI is refused but gets no query.
        std::string rest = uri + std::string(kTouchStartPrefix).size();
        auto colon = rest.find(':');
        if (colon != std::string::npos)
            static_cast<BareLoop*>(data)->touchStarted(rest.substr(0, colon),
                                                       rest.substr(colon + 1));
    }
    return TRUE;
}

void BareLoop::touchStarted(const std::string& x, const std::string& y) {
    // The tag-name callback takes ownership of this query and frees it.
    auto* query = new SourceQuery{view_, scriptPoint(x, y), cancellable_};
    std::string script = "document.elementFromPoint(" + query->point + ").tagName";
    webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, cancellable_,
                                        onTagName, query);
}

}  // namespace roundtrip
