#pragma once
// Controls with target/action. An action runs only on input (a tap), never
// when code sets a value.
#include <functional>

#include "platform/ui/View.h"

namespace ui {

enum class ControlEvent { TouchDown, TouchUpInside, ValueChanged };
enum class ControlState { Normal, Highlighted, Selected, Disabled };

class Control : public View {
public:
    using Action = std::function<void(Control& sender, const TouchEvent& event)>;
    const char* className() const override { return "Control"; }

    // Callers capture their target weakly and check it when called.
    void addTarget(ControlEvent event, Action action);
    void removeAllTargets() { actions_.clear(); }
    std::size_t targetCount(ControlEvent event) const;
    // Input: runs the actions registered for the event, in order.
    void sendActionsForControlEvent(ControlEvent event, const TouchEvent& touch = {});

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isHighlighted() const { return highlighted_; }
    void setHighlighted(bool highlighted);
    bool isSelected() const { return selected_; }
    void setSelected(bool selected);
    ControlState state() const;
    // Adds enabled, highlighted and selected.
    void writeDescription(nlohmann::ordered_json& into) const override;

protected:
    using View::View;

private:
    std::vector<std::pair<ControlEvent, Action>> actions_;
    bool enabled_ = true, highlighted_ = false, selected_ = false;
};

}  // namespace ui
