#pragma once
// A button whose picture and title rectangles are set from outside; all
// eight values are 0 until set, and are read each time the button lays out.
#include <memory>

#include "platform/ui/Button.h"

namespace app {

class CustomButton : public ui::Button {
public:
    static std::shared_ptr<CustomButton> create(ui::Rect frame = {});
    const char* className() const override { return "CustomButton"; }

    double fImagePosX = 0;
    double fImagePosY = 0;
    double fImageWidth = 0;
    double fImageHeight = 0;
    double fTextPosX = 0;
    double fTextPosY = 0;
    double fTextWidth = 0;
    double fTextHeight = 0;

    ui::Rect imageRectForContentRect(ui::Rect contentRect) const override;
    ui::Rect titleRectForContentRect(ui::Rect contentRect) const override;

private:
    using ui::Button::Button;
};

}  // namespace app
