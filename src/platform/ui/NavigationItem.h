#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace ui {

class Button;

enum class BarButtonItemStyle { Plain, Bordered, Done };

// A bar item: a custom view, a title with an action, or a fixed space (the
// platform's system item 6) whose width, negative ones included, moves the
// items after it.
class BarButtonItem : public std::enable_shared_from_this<BarButtonItem> {
public:
    static std::shared_ptr<BarButtonItem> create(std::shared_ptr<View> customView);
    static std::shared_ptr<BarButtonItem> create(const std::string& title);
    // A titled item whose button runs the action, with the item as sender,
    // on a tap; the caller captures its target weakly.
    using Action = std::function<void(const BarButtonItem& sender)>;
    static std::shared_ptr<BarButtonItem> create(const std::string& title, BarButtonItemStyle style,
                                                 Action action);
    static std::shared_ptr<BarButtonItem> createFixedSpace();
    std::shared_ptr<View> customView() const { return customView_; }
    const std::string& title() const { return title_; }
    BarButtonItemStyle style() const { return style_; }
    bool isFixedSpace() const { return fixedSpace_; }
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    // The title's colour; nothing: the bar's default.
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> color);
    bool hasAction() const { return static_cast<bool>(action_); }
    // What a tap on the item's button does.
    void performAction() const;
    // The button a bar made for a titled item (it follows the tint).
    void setShownButton(const std::shared_ptr<Button>& button) const { shown_ = button; }

private:
    std::shared_ptr<View> customView_;
    std::string title_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    Action action_;
    bool fixedSpace_ = false;
    double width_ = 0;
    std::optional<Color> tint_;
    mutable std::weak_ptr<Button> shown_;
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
