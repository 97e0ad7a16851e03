#include "platform/ui/ViewController.h"

#include "platform/foundation/Log.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/DescriptionValues.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ResponderChain.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kPresentationDuration = 0.35;

// The frame of a full-screen presented view pushed off the bottom edge.
Rect belowScreen(Rect full) {
    full.origin.y += full.size.height;
    return full;
}

// Sets a flag for the lifetime of a scope, whatever way the scope is left.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagScope() { flag_ = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& flag_;
};

}  // namespace

ViewController::~ViewController() = default;

std::shared_ptr<View> ViewController::view() {
    // While loadView runs, a call back into view() gets what is there so far
    // instead of loading a second time.
    if (view_ || loading_) return view_;
    FlagScope loading(loading_);
    loadView();
    if (!view_) {
        foundation::Log::write("view controller: loadView made no view; using a plain one");
        setView(View::create(Screen::main().bounds()));
    }
    viewDidLoad();
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    if (view_ && view_ != view) view_->setViewController({});
    view_ = std::move(view);
    if (view_) view_->setViewController(weak_from_this());
}

void ViewController::loadView() {
    setView(View::create(Screen::main().bounds()));
}

void ViewController::touchesBegan(const TouchSet& touches, const TouchEvent& event) {
    // The next responder after a controller is its view's superview.
    passTouchesUpResponderChain(view_ ? view_->superview() : nullptr, touches, event);
}

std::shared_ptr<NavigationController> ViewController::navigationController() const {
    return navigation_.lock();
}

void ViewController::beginAppearance(bool appearing, bool animated) {
    if (appearing)
        viewWillAppear(animated);
    else
        viewWillDisappear(animated);
}

void ViewController::endAppearance(bool appearing, bool animated) {
    if (appearing)
        viewDidAppear(animated);
    else
        viewDidDisappear(animated);
}

void ViewController::layoutView() {
    auto root = view();
    viewWillLayoutSubviews();
    root->layoutSubviews();
    viewDidLayoutSubviews();
}

namespace {

// The controller whose screen a full-screen presentation covers: the
// navigation controller holding this one (it forwards the appearance calls
// to its top screen), or this controller itself.
std::shared_ptr<ViewController> coveredScreen(ViewController& controller) {
    if (auto navigation = controller.navigationController()) return navigation;
    return controller.shared_from_this();
}

}  // namespace

void ViewController::presentViewController(std::shared_ptr<ViewController> controller,
                                           bool animated, std::function<void()> completion) {
    if (!controller) {
        foundation::Log::write("present: no view controller given; ignored");
        return;
    }
    if (presented_) {
        foundation::Log::write("present: a screen is already presented here; ignored");
        return;
    }
    auto window = Application::shared().keyWindow();
    if (!window) {
        foundation::Log::write("present: there is no key window; ignored");
        return;
    }
    auto self = shared_from_this();
    auto covered = coveredScreen(*this);
    presented_ = controller;
    controller->presenting_ = self;

    auto view = controller->view();
    Rect full = Screen::main().bounds();
    covered->beginAppearance(false, animated);
    controller->beginAppearance(true, animated);
    view->setFrame(animated ? belowScreen(full) : full);
    window->addSubview(view);

    // Once a full-screen presentation has come in, the covered screen's
    // views leave the screen, as the platform takes them out of the window:
    // nothing of them shows through or takes a touch meanwhile.
    auto finish = [covered, controller, animated, completion = std::move(completion)] {
        if (covered->isViewLoaded()) covered->view()->setHidden(true);
        covered->endAppearance(false, animated);
        controller->endAppearance(true, animated);
        if (completion) completion();
    };
    if (animated) {
        Animator::animate(
            kPresentationDuration, [view, full] { view->setFrame(full); },
            [finish = std::move(finish)](bool) { finish(); });
        controller->layoutView();
    } else {
        controller->layoutView();
        finish();
    }
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    if (!presented_) {
        // Sent to the presented screen itself: its presenter does the work.
        if (auto presenter = presenting_.lock()) {
            presenter->dismissViewController(animated, std::move(completion));
            return;
        }
        foundation::Log::write("dismiss: nothing is presented; ignored");
        if (completion) completion();
        return;
    }
    auto controller = std::move(presented_);
    presented_.reset();
    // A screen that the presented one presents in turn goes with it.
    if (controller->presented_) controller->dismissViewController(false);

    auto covered = coveredScreen(*this);
    auto view = controller->view();
    if (covered->isViewLoaded()) covered->view()->setHidden(false);
    controller->beginAppearance(false, animated);
    covered->beginAppearance(true, animated);

    auto finish = [covered, controller, view, animated, completion = std::move(completion)] {
        view->removeFromSuperview();
        controller->presenting_.reset();
        controller->endAppearance(false, animated);
        covered->endAppearance(true, animated);
        if (completion) completion();
    };
    if (animated) {
        Rect below = belowScreen(view->frame());
        Animator::animate(
            kPresentationDuration, [view, below] { view->setFrame(below); },
            [finish = std::move(finish)](bool) { finish(); });
    } else {
        finish();
    }
}

namespace {

nlohmann::ordered_json itemsDescription(const std::vector<std::shared_ptr<BarButtonItem>>& items) {
    auto list = nlohmann::ordered_json::array();
    for (const auto& item : items) {
        if (!item) {
            list.push_back(nullptr);
            continue;
        }
        auto entry = nlohmann::ordered_json::object();
        entry["title"] = item->title();
        auto view = item->customView();
        entry["customView"] = view ? view->treeDescription() : nlohmann::ordered_json(nullptr);
        list.push_back(std::move(entry));
    }
    return list;
}

}  // namespace

void ViewController::writeDescription(nlohmann::ordered_json& into) const {
    into["class"] = description::typeName(typeid(*this));
    into["title"] = title_;
    auto& item = into["navigationItem"];
    const auto& title = navigationItem_.title();
    item["title"] = title ? nlohmann::ordered_json(*title) : nlohmann::ordered_json(nullptr);
    item["hidesBackButton"] = navigationItem_.hidesBackButton();
    item["left"] = itemsDescription(navigationItem_.leftBarButtonItems());
    item["right"] = itemsDescription(navigationItem_.rightBarButtonItems());
    auto titleView = navigationItem_.titleView();
    item["titleView"] = titleView ? titleView->treeDescription() : nlohmann::ordered_json(nullptr);
    if (presented_)
        presented_->writeDescription(into["presentedViewController"]);
    else
        into["presentedViewController"] = nullptr;
}

}  // namespace ui
