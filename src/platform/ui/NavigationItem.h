#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

// A bar item with a custom view (the only kind the application uses) or a
// plain title.
class BarButtonItem {
public:
    static std::shared_ptr<BarButtonItem> create(std::shared_ptr<View> customView);
    static std::shared_ptr<BarButtonItem> create(const std::string& title);
    std::shared_ptr<View> customView() const { return customView_; }
    const std::string& title() const { return title_; }

private:
    std::shared_ptr<View> customView_;
    std::string title_;
};

class NavigationItem {
public:
    // Nothing means no title was ever set; the bar then shows no title.
    const std::optional<std::string>& title() const { return title_; }
    void setTitle(std::optional<std::string> title);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides, bool animated = false);
    const std::vector<std::shared_ptr<BarButtonItem>>& leftBarButtonItems() const { return left_; }
    const std::vector<std::shared_ptr<BarButtonItem>>& rightBarButtonItems() const {
        return right_;
    }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    // The first item stands at the right edge.
    void setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items);
    void setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item);
    void setRightBarButtonItem(std::shared_ptr<BarButtonItem> item);
    std::shared_ptr<View> titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<View> view);
    // Called after every change (the navigation bar showing the item relays
    // itself out).
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed() const {
        if (changed_) changed_();
    }
    std::function<void()> changed_;
    std::optional<std::string> title_;
    bool hidesBackButton_ = false;
    std::vector<std::shared_ptr<BarButtonItem>> left_, right_;
    std::shared_ptr<View> titleView_;
};

}  // namespace ui
