#include "platform/ui/RoundedRect.h"

#include <algorithm>
#include <numbers>

namespace ui {

void addRoundedRect(cairo_t* cr, graphics::Rect r, double radius) {
    constexpr double pi = std::numbers::pi;
    radius = std::max(0.0, std::min({radius, r.width() / 2, r.height() / 2}));
    cairo_new_sub_path(cr);
    cairo_arc(cr, r.maxX() - radius, r.minY() + radius, radius, -pi / 2, 0);
    cairo_arc(cr, r.maxX() - radius, r.maxY() - radius, radius, 0, pi / 2);
    cairo_arc(cr, r.minX() + radius, r.maxY() - radius, radius, pi / 2, pi);
    cairo_arc(cr, r.minX() + radius, r.minY() + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr);
}

}  // namespace ui
