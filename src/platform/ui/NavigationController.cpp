#include "platform/ui/NavigationController.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Screen.h"

namespace ui {

namespace {

Rect shifted(Rect rect, double dx) {
    rect.origin.x += dx;
    return rect;
}

// Adds a view to the container just behind `front` (in front of everything
// when `front` is not the container's).
void addBehind(View& container, const std::shared_ptr<View>& view, const View* front) {
    const auto& subviews = container.subviews();
    auto it = std::find_if(subviews.begin(), subviews.end(),
                           [front](const std::shared_ptr<View>& v) { return v.get() == front; });
    if (view->superview().get() == &container) view->removeFromSuperview();
    if (it == subviews.end())
        container.addSubview(view);
    else
        container.insertSubview(view, static_cast<std::size_t>(it - subviews.begin()));
}

}  // namespace

std::shared_ptr<NavigationController> NavigationController::create(
    std::shared_ptr<ViewController> root) {
    std::shared_ptr<NavigationController> navigation(new NavigationController());
    if (!root) {
        foundation::Log::write("navigation controller: made without a root screen");
        return navigation;
    }
    root->setNavigationController(navigation);
    navigation->stack_.push_back(std::move(root));
    return navigation;
}

NavigationController::~NavigationController() {
    // The bar keeps a plain pointer to the item it shows; the item goes away
    // with our screens.
    if (bar_) bar_->showItem(nullptr, false, {});
}

std::shared_ptr<ViewController> NavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

std::shared_ptr<NavigationBar> NavigationController::navigationBar() {
    if (!bar_) {
        const Screen& screen = Screen::main();
        bar_ = NavigationBar::create(Rect::make(0, screen.statusBarHeight(),
                                                screen.bounds().width(), NavigationBar::kHeight));
        // Screens go under a translucent bar and below an opaque one; a
        // bar restyled while a screen shows (a background picture given
        // after the presentation) moves that screen at once. A change made
        // while a screen loads or is told it will appear is picked up by
        // the placement under way, which reads the content frame after
        // those steps; one made during a slide, when the slide ends.
        bar_->setTranslucencyHandler(foundation::weakCall(this, [](NavigationController& nav) {
            if (nav.transitioning_)
                nav.layoutAfterTransition_ = true;
            else if (!nav.placing_)
                nav.layoutTop();
        }));
    }
    return bar_;
}

Rect NavigationController::contentFrame() {
    const Screen& screen = Screen::main();
    Rect bounds = screen.bounds();
    if (barHidden_ || navigationBar()->isTranslucent()) return bounds;
    double top = screen.statusBarHeight() + NavigationBar::kHeight;
    return Rect::make(0, top, bounds.width(), bounds.height() - top);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool /*animated*/) {
    if (hidden == barHidden_) return;
    barHidden_ = hidden;
    navigationBar()->setHidden(hidden);
    layoutTop();
}

void NavigationController::loadView() {
    setView(View::create(Screen::main().bounds()));
    auto container = view();
    auto bar = navigationBar();
    // The top screen's viewDidLoad may restyle the bar (translucency), so its
    // view is loaded before the content frame is read.
    if (auto top = topViewController()) {
        const bool wasPlacing = std::exchange(placing_, true);
        auto topView = top->view();
        placing_ = wasPlacing;
        topView->setFrame(contentFrame());
        container->addSubview(topView);
    }
    container->addSubview(bar);
    updateBar();
}

void NavigationController::viewWillAppear(bool animated) {
    onScreen_ = true;
    const bool wasPlacing = std::exchange(placing_, true);
    if (auto top = topViewController()) top->beginAppearance(true, animated);
    placing_ = wasPlacing;
    layoutTop();
}

void NavigationController::viewDidAppear(bool animated) {
    if (auto top = topViewController()) top->endAppearance(true, animated);
}

void NavigationController::viewWillDisappear(bool animated) {
    if (auto top = topViewController()) top->beginAppearance(false, animated);
}

void NavigationController::viewDidDisappear(bool animated) {
    if (auto top = topViewController()) top->endAppearance(false, animated);
    onScreen_ = false;
}

void NavigationController::pushViewController(std::shared_ptr<ViewController> controller,
                                              bool animated) {
    if (!controller) {
        foundation::Log::write("navigation controller: push without a screen; ignored");
        return;
    }
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
        foundation::Log::write(
            "navigation controller: the screen is already on the stack; push ignored");
        return;
    }
    if (controller.get() == this) {
        foundation::Log::write("navigation controller: cannot push itself; ignored");
        return;
    }
    auto from = topViewController();
    controller->setNavigationController(foundation::sharedSelf(this));
    stack_.push_back(controller);
    transition(from, controller, true, animated);
}

std::shared_ptr<ViewController> NavigationController::popViewController(bool animated) {
    if (stack_.size() < 2) return nullptr;  // the root screen stays
    auto from = stack_.back();
    stack_.pop_back();
    transition(from, stack_.back(), false, animated);
    return from;
}

void NavigationController::transition(const std::shared_ptr<ViewController>& from,
                                      const std::shared_ptr<ViewController>& to, bool push,
                                      bool animated) {
    auto self = foundation::sharedSelf(this);
    if (!isViewLoaded()) {
        // Nothing shows yet: the top screen's view joins when ours loads.
        updateBar();
        if (!push && from) from->setNavigationController({});
        return;
    }
    auto container = view();
    const bool visible = onScreen_;
    const bool slide = animated && visible;

    const bool wasPlacing = std::exchange(placing_, true);
    auto toView = to->view();  // viewDidLoad comes before viewWillAppear
    auto fromView = from ? from->view() : nullptr;
    if (visible) {
        if (from) from->beginAppearance(false, animated);
        to->beginAppearance(true, animated);
    }
    placing_ = wasPlacing;

    const Rect content = contentFrame();
    const double width = content.width();
    // A pushed screen comes in over the old one from the right; a popped one
    // leaves over the screen below, which comes back from a third to the left.
    const bool overOld = !push && fromView && fromView->superview() == container;
    const View* front = overOld ? fromView.get() : static_cast<const View*>(bar_.get());
    toView->setFrame(slide ? shifted(content, push ? width : -width / 3) : content);
    addBehind(*container, toView, front);
    updateBar();

    std::weak_ptr<NavigationController> weak = self;
    auto finish = [weak, from, to, push, visible, animated] {
        auto navigation = weak.lock();
        if (!navigation) return;
        navigation->transitioning_ = false;
        // The bar changed its translucency during the slide, which placed
        // the screen for the bar it had before.
        if (std::exchange(navigation->layoutAfterTransition_, false)) navigation->layoutTop();
        bool fromStillOnStack = std::find(navigation->stack_.begin(), navigation->stack_.end(),
                                          from) != navigation->stack_.end();
        // A later transition may have brought `from` back to the top.
        if (from && navigation->topViewController() != from && from->isViewLoaded() &&
            from->view()->superview() == navigation->view())
            from->view()->removeFromSuperview();
        if (visible) {
            if (from) from->endAppearance(false, animated);
            to->endAppearance(true, animated);
        }
        if (!push && from && !fromStillOnStack) from->setNavigationController({});
    };

    if (!slide) {
        to->layoutView();
        finish();
        return;
    }
    transitioning_ = true;
    Animator::animate(
        kTransitionDuration,
        [toView, fromView, content, width, push] {
            toView->setFrame(content);
            if (fromView) fromView->setFrame(shifted(content, push ? -width / 3 : width));
        },
        [finish](bool) { finish(); });
    to->layoutView();
}

void NavigationController::layoutTop() {
    if (!isViewLoaded()) return;
    auto container = view();
    auto bar = navigationBar();
    const Screen& screen = Screen::main();
    bar->setFrame(
        Rect::make(0, screen.statusBarHeight(), screen.bounds().width(), NavigationBar::kHeight));
    if (bar->superview() != container) container->addSubview(bar);
    bar->layoutSubviews();
    auto top = topViewController();
    if (!top || transitioning_) return;  // a running transition places the views itself
    auto topView = top->view();
    topView->setFrame(contentFrame());
    if (topView->superview() != container) addBehind(*container, topView, bar.get());
    top->layoutView();
}

void NavigationController::updateBar() {
    auto bar = navigationBar();
    auto top = topViewController();
    bar->showItem(top ? &top->navigationItem() : nullptr, stack_.size() > 1,
                  foundation::weakCall(this, [](NavigationController& navigation) {
                      navigation.popViewController(true);
                  }));
}

void NavigationController::writeDescription(nlohmann::ordered_json& into) const {
    ViewController::writeDescription(into);
    auto stack = nlohmann::ordered_json::array();
    for (const auto& controller : stack_) {
        stack.push_back(nlohmann::ordered_json::object());
        controller->writeDescription(stack.back());
    }
    into["viewControllers"] = std::move(stack);
}

}  // namespace ui
