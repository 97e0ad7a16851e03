#include "shell/PageViews.h"

#include <cstring>

namespace shell {

namespace {

bool isVisible(const ui::View& view) {
    return !view.isHidden() && view.presentationAlpha() > 0;
}

bool isWebView(const ui::View& view) {
    return std::strcmp(view.className(), "WebView") == 0;
}

bool holdsVisibleWebView(const ui::View& view) {
    for (auto& sub : view.subviews())
        if (isVisible(*sub) && (isWebView(*sub) || holdsVisibleWebView(*sub))) return true;
    return false;
}

// Like View::convertToRoot, but with the presentation frames, so a widget
// follows a screen that slides in.
graphics::Rect presentationRectInRoot(const ui::View& view, const ui::View& root) {
    graphics::Rect rect{{0, 0}, view.presentationFrame().size};
    for (const ui::View* v = &view; v != &root;) {
        auto parent = v->superview();
        if (!parent) break;
        graphics::Rect frame = v->presentationFrame();
        rect.origin.x += frame.minX() - parent->bounds().minX();
        rect.origin.y += frame.minY() - parent->bounds().minY();
        v = parent.get();
    }
    return rect;
}

void collect(ui::View& view, ui::View& root, std::vector<PageView>& found) {
    if (!isVisible(view)) return;
    if (isWebView(view) && !holdsVisibleWebView(view)) {
        if (auto* web = dynamic_cast<ui::WebView*>(&view)) {
            // A pull past the top of the page moves the page down in its view.
            graphics::Rect rect = presentationRectInRoot(view, root);
            graphics::Rect page = web->pageFrame();
            rect = graphics::Rect::make(rect.minX() + page.minX(), rect.minY() + page.minY(),
                                        page.width(), page.height());
            found.push_back({web, dynamic_cast<engine::WebKitEngine*>(&web->engine()), rect});
        }
        return;
    }
    for (auto& sub : view.subviews()) collect(*sub, root, found);
}

}  // namespace

std::vector<PageView> pageViews(ui::View& root) {
    std::vector<PageView> found;
    collect(root, root, found);
    return found;
}

}  // namespace shell
