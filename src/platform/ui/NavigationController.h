#pragma once
// A navigation stack with one shared navigation bar. The top screen's view
// fills the area under the bar when the bar is opaque, or the whole screen
// when it is translucent (NavigationBar says what makes it so), and moves
// when that changes. Push and pop, with or without animation, send the
// appearance calls: will-calls at once, did-calls at once without animation
// or when the 0.35-second transition ends.
#include <memory>
#include <vector>

#include "platform/ui/NavigationBar.h"
#include "platform/ui/ViewController.h"

namespace ui {

// The interactive pop gesture: only its delegate slot is used.
class GestureRecognizer {
public:
    void setDelegate(std::weak_ptr<void> delegate) { delegate_ = std::move(delegate); }
    bool hasDelegate() const { return !delegate_.expired(); }
    void clearDelegate() { delegate_.reset(); }

private:
    std::weak_ptr<void> delegate_;
};

class NavigationController : public ViewController {
public:
    static constexpr double kTransitionDuration = 0.35;
    static std::shared_ptr<NavigationController> create(std::shared_ptr<ViewController> root);
    ~NavigationController() override;

    void pushViewController(std::shared_ptr<ViewController> controller, bool animated);
    std::shared_ptr<ViewController> popViewController(bool animated);
    const std::vector<std::shared_ptr<ViewController>>& viewControllers() const { return stack_; }
    std::shared_ptr<ViewController> topViewController() const;
    std::shared_ptr<NavigationBar> navigationBar();
    GestureRecognizer* interactivePopGestureRecognizer() { return &popGesture_; }
    // A hidden bar leaves the whole screen to the top screen's view.
    bool isNavigationBarHidden() const { return barHidden_; }
    void setNavigationBarHidden(bool hidden, bool animated);
    bool isTransitioning() const { return transitioning_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    // The frame a screen's view gets under the bar.
    Rect contentFrame();
    // Adds "viewControllers": the stack's descriptions, bottom first.
    void writeDescription(nlohmann::ordered_json& into) const override;

private:
    NavigationController() = default;
    // Moves from one top screen to the next: appearance calls when on screen,
    // the views swapped at once or by a sliding transition.
    void transition(const std::shared_ptr<ViewController>& from,
                    const std::shared_ptr<ViewController>& to, bool push, bool animated);
    void layoutTop();
    void updateBar();
    std::vector<std::shared_ptr<ViewController>> stack_;
    std::shared_ptr<NavigationBar> bar_;
    GestureRecognizer popGesture_;
    bool transitioning_ = false;
    bool layoutAfterTransition_ = false;
    // A screen's own steps run (loading, will-appear) before a placement
    // reads the content frame.
    bool placing_ = false;
    bool onScreen_ = false;
    bool barHidden_ = false;
};

}  // namespace ui
