#include "platform/ui/TintedButton.h"

#include <nlohmann/json.hpp>

namespace ui {

std::shared_ptr<TintedButton> TintedButton::create(Rect frame) {
    auto button = std::shared_ptr<TintedButton>(new TintedButton(frame));
    button->setTitleColor(button->tint_, ControlState::Normal);
    return button;
}

void TintedButton::setTintColor(Color color) {
    tint_ = color;
    setTitleColor(color, ControlState::Normal);
}

void TintedButton::writeDescription(nlohmann::ordered_json& into) const {
    Button::writeDescription(into);
    into["tintColor"] = {tint_.red, tint_.green, tint_.blue, tint_.alpha};
}

}  // namespace ui
