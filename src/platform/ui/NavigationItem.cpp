#include "platform/ui/NavigationItem.h"

#include "platform/ui/Button.h"

namespace ui {

std::shared_ptr<BarButtonItem> BarButtonItem::create(std::shared_ptr<View> customView) {
    auto item = std::make_shared<BarButtonItem>();
    item->customView_ = std::move(customView);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::create(const std::string& title) {
    auto item = std::make_shared<BarButtonItem>();
    item->title_ = title;
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::create(const std::string& title,
                                                     BarButtonItemStyle style, Action action) {
    auto item = create(title);
    item->style_ = style;
    item->action_ = std::move(action);
    return item;
}

std::shared_ptr<BarButtonItem> BarButtonItem::createFixedSpace() {
    auto item = std::make_shared<BarButtonItem>();
    item->fixedSpace_ = true;
    return item;
}

void BarButtonItem::setTintColor(std::optional<Color> color) {
    tint_ = color;
    if (auto button = shown_.lock(); button && tint_)
        button->setTitleColor(*tint_, ControlState::Normal);
}

void BarButtonItem::performAction() const {
    // A copy: the action may drop the last reference to this item.
    if (auto action = action_) action(*this);
}

void NavigationItem::setTitle(std::optional<std::string> title) {
    title_ = std::move(title);
    changed();
}

void NavigationItem::setHidesBackButton(bool hides, bool /*animated*/) {
    hidesBackButton_ = hides;
    changed();
}

void NavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    std::erase(items, nullptr);
    left_ = std::move(items);
    changed();
}

void NavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<BarButtonItem>> items) {
    std::erase(items, nullptr);
    right_ = std::move(items);
    changed();
}

void NavigationItem::setLeftBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    setLeftBarButtonItems(std::move(items));
}

void NavigationItem::setRightBarButtonItem(std::shared_ptr<BarButtonItem> item) {
    std::vector<std::shared_ptr<BarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    setRightBarButtonItems(std::move(items));
}

void NavigationItem::setTitleView(std::shared_ptr<View> view) {
    titleView_ = std::move(view);
    changed();
}

}  // namespace ui
