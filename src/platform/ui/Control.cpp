#include "platform/ui/Control.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace ui {

void Control::addTarget(ControlEvent event, Action action) {
    if (action) actions_.emplace_back(event, std::move(action));
}

std::size_t Control::targetCount(ControlEvent event) const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(),
                      [event](const auto& entry) { return entry.first == event; }));
}

void Control::sendActionsForControlEvent(ControlEvent event, const TouchEvent& touch) {
    // A disabled control takes no input.
    if (!enabled_) return;
    // An action may remove this control from its superview (dropping its last
    // owner) or change the targets; run from a copy while holding the control.
    auto self = weak_from_this().lock();
    auto actions = actions_;
    for (auto& [registered, action] : actions)
        if (registered == event) action(*this, touch);
}

void Control::setEnabled(bool enabled) {
    enabled_ = enabled;
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    setNeedsDisplay();
}

void Control::setSelected(bool selected) {
    selected_ = selected;
    setNeedsDisplay();
}

ControlState Control::state() const {
    if (!enabled_) return ControlState::Disabled;
    if (highlighted_) return ControlState::Highlighted;
    if (selected_) return ControlState::Selected;
    return ControlState::Normal;
}

void Control::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["enabled"] = enabled_;
    into["highlighted"] = highlighted_;
    into["selected"] = selected_;
}

}  // namespace ui
