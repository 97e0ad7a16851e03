#pragma once
#include "platform/graphics/Geometry.h"

namespace ui {

// The phone's screen: 375 by 667 points at scale 2, a 20-point status bar.
class Screen {
public:
    static Screen& main();
    graphics::Rect bounds() const { return graphics::Rect::make(0, 0, width_, height_); }
    // The bounds less the status bar.
    graphics::Rect applicationFrame() const;
    double scale() const { return scale_; }
    double statusBarHeight() const { return statusBar_; }
    void configure(double width, double height, double scale, double statusBarHeight);

private:
    double width_ = 375, height_ = 667, scale_ = 2, statusBar_ = 20;
};

}  // namespace ui
