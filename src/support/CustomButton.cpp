#include "support/CustomButton.h"

namespace app {

std::shared_ptr<CustomButton> CustomButton::create(ui::Rect frame) {
    return std::shared_ptr<CustomButton>(new CustomButton(frame));
}

ui::Rect CustomButton::imageRectForContentRect(ui::Rect) const {
    return ui::Rect::make(fImagePosX, fImagePosY, fImageWidth, fImageHeight);
}

ui::Rect CustomButton::titleRectForContentRect(ui::Rect) const {
    return ui::Rect::make(fTextPosX, fTextPosY, fTextWidth, fTextHeight);
}

}  // namespace app
