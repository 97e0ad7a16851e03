// The upright redraw of a picked picture: its bitmap turned by the angle of
// its orientation code and drawn on a canvas without alpha.
#include <cmath>
#include <numbers>

#include "web/WebViewController.h"

namespace app {

namespace {

cairo_filter_t filterFor(std::int32_t quality) {
    // The platform's interpolation qualities: 0 default, 1 none, 2 low,
    // 3 high, 4 medium.
    switch (quality) {
        case 1:
            return CAIRO_FILTER_NEAREST;
        case 2:
            return CAIRO_FILTER_FAST;
        case 3:
            return CAIRO_FILTER_BEST;
        default:
            return CAIRO_FILTER_GOOD;
    }
}

}  // namespace

cairo_surface_t* WebViewController::newScaledImage(cairo_surface_t* bitmap,
                                                   std::int64_t orientation, graphics::Size size,
                                                   std::int32_t quality) {
    if (!bitmap || cairo_surface_status(bitmap) != CAIRO_STATUS_SUCCESS ||
        cairo_surface_get_type(bitmap) != CAIRO_SURFACE_TYPE_IMAGE)
        return nullptr;
    const double w = size.width, h = size.height;
    // Whole pixels, and no more than cairo can hold.
    if (!(w >= 1 && h >= 1 && w <= 32767 && h <= 32767)) return nullptr;
    const int bitmapWidth = cairo_image_surface_get_width(bitmap);
    const int bitmapHeight = cairo_image_surface_get_height(bitmap);
    if (bitmapWidth <= 0 || bitmapHeight <= 0) return nullptr;

    // The angle as the platform's y-up canvas turns; cairo's y runs down, so
    // the same picture turns by the opposite angle here.
    double angle = 0, drawnWidth = w, drawnHeight = h;
    switch (orientation) {
        case 1:  // down
            angle = std::numbers::pi;
            break;
        case 2:  // left
            angle = std::numbers::pi / 2;
            drawnWidth = h;
            drawnHeight = w;
            break;
        case 3:  // right
            angle = -std::numbers::pi / 2;
            drawnWidth = h;
            drawnHeight = w;
            break;
        default:  // up, and the mirrored ones, drawn unturned
            break;
    }

    cairo_surface_t* canvas =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(w), static_cast<int>(h));
    if (cairo_surface_status(canvas) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(canvas);
        return nullptr;
    }
    cairo_t* cr = cairo_create(canvas);
    cairo_translate(cr, w * 0.5, h * 0.5);
    cairo_rotate(cr, -angle);
    cairo_translate(cr, drawnWidth * -0.5, drawnHeight * -0.5);
    cairo_scale(cr, drawnWidth / bitmapWidth, drawnHeight / bitmapHeight);
    cairo_set_source_surface(cr, bitmap, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), filterFor(quality));
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_rectangle(cr, 0, 0, bitmapWidth, bitmapHeight);
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas);
    return canvas;
}

std::shared_ptr<graphics::Image> WebViewController::scaledImage(const graphics::Image& image,
                                                                graphics::Size size,
                                                                std::int32_t quality) {
    cairo_surface_t* bitmap = newScaledImage(
        image.surface(), static_cast<std::int64_t>(image.orientation()), size, quality);
    if (!bitmap) return nullptr;
    auto upright = graphics::Image::fromSurface(bitmap, 1, graphics::ImageOrientation::Up);
    cairo_surface_destroy(bitmap);
    return upright;
}

}  // namespace app
