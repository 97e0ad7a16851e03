/*
 * Builds the application's own web container as the root of a navigation controller in a window,
 * then, only when the container's web view runs on WebKitEngine, takes that engine's WebKitWebView
 * and shows its widget in a GTK window sized to the page view. The destructor releases the
 * container first, then the shared application, then the window, and destroys the GTK window last.
 */
#include "roundtrip/AppLoop.h"

#include <cmath>

#include "platform/engine/webkit/WebKitEngine.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "web/WebViewController.h"

namespace roundtrip {

AppLoop::AppLoop(const std::string& url) {
    window_ = ui::Window::create(ui::Screen::main().bounds());
    container_ = app::WebViewController::create();
    container_->url = url;
    container_->strTitle = "round trip";
    container_->nTitleType = 2;
    container_->mblongclickSave = true;
    window_->setRootViewController(ui::NavigationController::create(container_));
    // The root controller's view loads now, and its web view starts loading.
    window_->makeKeyAndVisible();

    // With no web view or a different engine, construction stops here: view_ stays null, no GTK
    // window is made, and width and height stay 0.
    if (!container_->webView) return;
    auto* engine = dynamic_cast<engine::WebKitEngine*>(&container_->webView->engine());
    if (!engine) return;
    view_ = engine->webView();
    auto frame = container_->webView->frame();
    // The frame's size is rounded to whole pixels, so a width of 374.6 becomes 375.
    width_ = static_cast<int>(std::lround(frame.width()));
    height_ = static_cast<int>(std::lround(frame.height()));
    gtkWindow_ = gtk_window_new();
    gtk_window_set_title(GTK_WINDOW(gtkWindow_), "application loop");
    gtk_window_set_default_size(GTK_WINDOW(gtkWindow_), width_, height_);
    gtk_window_set_child(GTK_WINDOW(gtkWindow_), engine->widget());
    gtk_window_present(GTK_WINDOW(gtkWindow_));
}

AppLoop::~AppLoop() {
    // The container and its engine go first: the engine takes its widget
    // out of the GTK window itself.
    container_.reset();
    ui::Application::shared().reset();
    window_.reset();
    // gtkWindow_ is null when construction returned early, so the GTK window is only destroyed
    // when one was made.
    if (gtkWindow_) gtk_window_destroy(GTK_WINDOW(gtkWindow_));
}

bool AppLoop::showsImageSheet() const {
    return container_ && container_->mbShowingShareTileSheet;
}

}  // namespace roundtrip
