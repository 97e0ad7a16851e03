#include "support/CheckButton.h"

namespace app {

std::shared_ptr<CheckButton> CheckButton::create(ui::Rect frame) {
    return std::shared_ptr<CheckButton>(new CheckButton(frame));
}

ui::Rect CheckButton::imageRectForContentRect(ui::Rect) const {
    return ui::Rect::make(0, 0, 24, 24);
}

ui::Rect CheckButton::titleRectForContentRect(ui::Rect contentRect) const {
    return ui::Rect::make(30, 0, contentRect.width() - 30, contentRect.height());
}

}  // namespace app
