#pragma once
#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

// A window: the root of a view tree, with a root view controller whose view
// fills it.
class Window : public View {
public:
    static std::shared_ptr<Window> create(Rect frame);
    const char* className() const override { return "Window"; }
    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> controller);
    // Adds the window to the application's windows (last = frontmost) and
    // makes it key; the root controller's view appears.
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    // Adds whether it is the key window and its root controller's description
    // (null without one).
    void writeDescription(nlohmann::ordered_json& into) const override;

protected:
    using View::View;

private:
    std::shared_ptr<ViewController> root_;
    bool visible_ = false;
};

}  // namespace ui
