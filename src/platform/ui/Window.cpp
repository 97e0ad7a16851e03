#include "platform/ui/Window.h"

#include <nlohmann/json.hpp>

#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Application.h"

namespace ui {

std::shared_ptr<Window> Window::create(Rect frame) {
    return std::shared_ptr<Window>(new Window(frame));
}

namespace {

// The root controller's view fills the window, behind anything else the
// window carries (covers and HUDs added later stay in front).
void installRootView(Window& window, ViewController& root) {
    auto view = root.view();
    view->setFrame(window.bounds());
    if (view->superview().get() != &window) window.insertSubview(view, 0);
}

}  // namespace

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    auto old = root_;
    root_ = std::move(controller);
    if (!visible_) return;
    // On screen already: the old root's screen goes, the new one appears.
    if (old) {
        old->beginAppearance(false, false);
        if (old->isViewLoaded() && old->view()->superview().get() == this)
            old->view()->removeFromSuperview();
        old->endAppearance(false, false);
    }
    if (root_) {
        installRootView(*this, *root_);
        root_->beginAppearance(true, false);
        root_->layoutView();
        root_->endAppearance(true, false);
    }
}

void Window::makeKeyAndVisible() {
    Application::shared().addWindow(foundation::sharedSelf(this));
    if (visible_) return;  // made key again; its screen is already showing
    visible_ = true;
    if (root_) {
        installRootView(*this, *root_);
        root_->beginAppearance(true, false);
        root_->layoutView();
        root_->endAppearance(true, false);
    }
    setNeedsDisplay();
}

bool Window::isKeyWindow() const {
    return Application::shared().keyWindow().get() == this;
}

void Window::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["key"] = isKeyWindow();
    if (root_)
        root_->writeDescription(into["rootViewController"]);
    else
        into["rootViewController"] = nullptr;
}

}  // namespace ui
