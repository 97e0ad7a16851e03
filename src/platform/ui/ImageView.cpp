#include "platform/ui/ImageView.h"

#include <algorithm>

#include "platform/ui/DescriptionValues.h"

namespace ui {

std::shared_ptr<ImageView> ImageView::create(std::shared_ptr<graphics::Image> image) {
    // Sized to its picture, as the platform's image views are.
    Rect frame = image ? Rect{{0, 0}, image->size()} : Rect{};
    auto view = std::shared_ptr<ImageView>(new ImageView(frame));
    view->image_ = std::move(image);
    return view;
}

std::shared_ptr<ImageView> ImageView::create(Rect frame) {
    return std::shared_ptr<ImageView>(new ImageView(frame));
}

void ImageView::setImage(std::shared_ptr<graphics::Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void ImageView::setContentMode(ContentMode mode) {
    mode_ = mode;
    setNeedsDisplay();
}

void ImageView::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    if (image_) drawImage(cr, *image_, bounds, mode_);
}

void drawImage(cairo_t* cr, const graphics::Image& image, Rect rect, ContentMode mode) {
    Size size = image.size();
    if (size.width <= 0 || size.height <= 0 || rect.isEmpty()) return;
    if (mode == ContentMode::ScaleToFill) {
        image.drawInRect(cr, rect);
        return;
    }
    double scale = 1;
    if (mode == ContentMode::ScaleAspectFit)
        scale = std::min(rect.width() / size.width, rect.height() / size.height);
    else if (mode == ContentMode::ScaleAspectFill)
        scale = std::max(rect.width() / size.width, rect.height() / size.height);
    double w = size.width * scale, h = size.height * scale;
    Rect target = Rect::make(rect.minX() + (rect.width() - w) / 2,
                             rect.minY() + (rect.height() - h) / 2, w, h);
    cairo_save(cr);
    if (mode == ContentMode::ScaleAspectFill) {
        // The overflow is cut at the rectangle.
        cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
        cairo_clip(cr);
    }
    image.drawInRect(cr, target);
    cairo_restore(cr);
}

void ImageView::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["image"] = description::picture(image_);
}

}  // namespace ui
