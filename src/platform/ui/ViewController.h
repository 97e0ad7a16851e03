#pragma once
// A view controller: loads its view lazily and receives the life-cycle calls.
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The root view, loaded on first use: loadView, then viewDidLoad.
    std::shared_ptr<View> view();
    bool isViewLoaded() const { return view_ != nullptr; }
    void setView(std::shared_ptr<View> view);

    virtual void loadView();  // default: a view with the main screen's bounds
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    virtual void viewWillLayoutSubviews() {}
    virtual void viewDidLayoutSubviews() {}
    virtual void didReceiveMemoryWarning() {}
    // Touches that reached this controller through the responder chain.
    virtual void touchesBegan(const TouchSet& touches, const TouchEvent& event);

    NavigationItem& navigationItem() { return navigationItem_; }
    const NavigationItem& navigationItem() const { return navigationItem_; }
    std::shared_ptr<NavigationController> navigationController() const;
    void setNavigationController(const std::weak_ptr<NavigationController>& nav) {
        navigation_ = nav;
    }
    const std::string& title() const { return title_; }
    void setTitle(const std::string& title) { title_ = title; }

    // Modal presentation over the window.
    void presentViewController(std::shared_ptr<ViewController> controller, bool animated,
                               std::function<void()> completion = {});
    void dismissViewController(bool animated, std::function<void()> completion = {});
    std::shared_ptr<ViewController> presentedViewController() const { return presented_; }
    std::shared_ptr<ViewController> presentingViewController() const { return presenting_.lock(); }

    // Appearance calls made by containers (navigation controller, window).
    void beginAppearance(bool appearing, bool animated);
    void endAppearance(bool appearing, bool animated);
    void layoutView();

    // What the controller holds, for a person or a script reading the
    // screen: its class, title, navigation item (title, left and right bar
    // items, a custom item view with its tree) and the controller it
    // presents (null when none). Subclasses add their own after calling
    // their base; only values already held.
    virtual void writeDescription(nlohmann::ordered_json& into) const;

protected:
    ViewController() = default;

private:
    std::shared_ptr<View> view_;
    NavigationItem navigationItem_;
    std::weak_ptr<NavigationController> navigation_;
    std::string title_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool loading_ = false;
};

}  // namespace ui
