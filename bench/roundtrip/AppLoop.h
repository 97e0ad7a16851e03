#pragma once
// The application's side: its web container (app::WebViewController with
// long-press sharing on) as the root of a navigation controller in a
// ui::Window, on the real engine, with the container's web widget shown in
// a GTK window of the page view's size. Every touch URL of the page then
// takes the application's whole road: WebKitEngine, ui::WebView, the
// progress proxy, the container's decision and its touch protocol, and the
// container's two queries back into the page.
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

namespace app {
class WebViewController;
}
namespace ui {
class Window;
}

namespace roundtrip {

class AppLoop {
public:
    // The engine must be installed (engine::WebKitEngine::install) first.
    explicit AppLoop(const std::string& url);
    ~AppLoop();
    AppLoop(const AppLoop&) = delete;
    AppLoop& operator=(const AppLoop&) = delete;

    // Null when the container got no WebKit engine.
    WebKitWebView* webView() const { return view_; }
    // The page view's size in pixels, which the GTK window takes.
    int width() const { return width_; }
    int height() const { return height_; }
    // The container's touch state: whether its image sheet came up (a long
    // press the benchmark's trips armed and did not end).
    bool showsImageSheet() const;

private:
    std::shared_ptr<ui::Window> window_;
    std::shared_ptr<app::WebViewController> container_;
    WebKitWebView* view_ = nullptr;
    GtkWidget* gtkWindow_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace roundtrip
