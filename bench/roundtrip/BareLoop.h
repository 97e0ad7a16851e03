#pragma once
// The baseline: a plain WebKitWebView in its own window, whose decide-policy
// handler answers the page's touch starts the least a native side can: it
// refuses the navigation and asks the page for the element's tag name at
// the point, then, for a picture, its address, as the application's web
// container does. Its own web context and an ephemeral network session, as
// the application's engine has in the benchmark.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

namespace roundtrip {

class BareLoop {
public:
    // Loads url in a new window of the given size.
    BareLoop(const std::string& url, int width, int height);
    ~BareLoop();
    BareLoop(const BareLoop&) = delete;
    BareLoop& operator=(const BareLoop&) = delete;

    WebKitWebView* webView() const { return view_; }

private:
    static gboolean onDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    void touchStarted(const std::string& x, const std::string& y);

    WebKitWebContext* context_ = nullptr;
    WebKitNetworkSession* session_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWidget* window_ = nullptr;
    // Cancelled on destruction: answers still in flight are dropped.
    GCancellable* cancellable_ = nullptr;
};

}  // namespace roundtrip
