#include "platform/ui/Screen.h"

#include "platform/graphics/Image.h"

namespace ui {

Screen& Screen::main() {
    static Screen screen;
    return screen;
}

graphics::Rect Screen::applicationFrame() const {
    return graphics::Rect::make(0, statusBar_, width_, height_ - statusBar_);
}

void Screen::configure(double width, double height, double scale, double statusBarHeight) {
    width_ = width;
    height_ = height;
    scale_ = scale;
    statusBar_ = statusBarHeight;
    // Drawing contexts asked for "the screen's scale" follow the screen.
    graphics::setMainScreenScale(scale);
}

}  // namespace ui
