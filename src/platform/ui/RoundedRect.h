#pragma once
// The outline of a rectangle with rounded corners, as panels (alerts, HUDs)
// draw their backgrounds.
#include <cairo.h>

#include "platform/graphics/Geometry.h"

namespace ui {

// Adds the outline to the current path as a closed sub-path; the radius is
// limited to half the shorter side.
void addRoundedRect(cairo_t* cr, graphics::Rect rect, double radius);

}  // namespace ui
