#pragma once
// A system-style button whose title takes the button's tint colour, as the
// platform's system buttons do.
#include "platform/ui/Button.h"

namespace ui {

class TintedButton : public Button {
public:
    static std::shared_ptr<TintedButton> create(Rect frame = {});
    const char* className() const override { return "TintedButton"; }
    Color tintColor() const { return tint_; }
    void setTintColor(Color color);
    // Adds the tint colour.
    void writeDescription(nlohmann::ordered_json& into) const override;

protected:
    using Button::Button;

private:
    // The platform's default tint.
    Color tint_ = Color::rgb(0, 122 / 255.0, 1, 1);
};

}  // namespace ui
