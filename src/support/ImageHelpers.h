#pragma once
// Small picture helpers shared by several screens.
#include <memory>

#include "platform/graphics/Color.h"
#include "platform/graphics/Image.h"

namespace app {

// A 1x1-point picture at scale 1, not opaque, filled with the colour.
std::shared_ptr<graphics::Image> imageWithSolidColor(graphics::Color color);
// The platform category method of the same behaviour (share sheets).
std::shared_ptr<graphics::Image> imageWithColor(graphics::Color color);
// The whole picture redrawn upright and stretched to the size, at scale 1.
std::shared_ptr<graphics::Image> resizeImageToSize(const graphics::Image& image,
                                                   graphics::Size size);

}  // namespace app
