#pragma once
// The web views of a window whose pages the runner shows with real WebKit
// widgets: every visible web view that holds no visible web view itself (a
// web view used only as a container, like a screen's root view, has no page
// of its own), in painter's order, with its rectangle in window coordinates
// as it shows now (running animations applied).
#include <vector>

#include "platform/engine/webkit/WebKitEngine.h"
#include "platform/ui/View.h"
#include "platform/ui/WebView.h"

namespace shell {

struct PageView {
    ui::WebView* view;
    engine::WebKitEngine* engine;  // null when the view runs another engine
    graphics::Rect rectInWindow;
};

std::vector<PageView> pageViews(ui::View& root);

}  // namespace shell
