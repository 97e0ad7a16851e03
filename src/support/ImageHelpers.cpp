#include "support/ImageHelpers.h"

namespace app {

std::shared_ptr<graphics::Image> imageWithSolidColor(graphics::Color color) {
    graphics::ImageContext context({1, 1}, false, 1);
    context.fillRect(graphics::Rect::make(0, 0, 1, 1), color);
    return context.image();
}

std::shared_ptr<graphics::Image> imageWithColor(graphics::Color color) {
    return imageWithSolidColor(color);
}

std::shared_ptr<graphics::Image> resizeImageToSize(const graphics::Image& image,
                                                   graphics::Size size) {
    graphics::ImageContext context(size, false, 1);
    image.drawInRect(context.cr(), graphics::Rect::make(0, 0, size.width, size.height));
    return context.image();
}

}  // namespace app
