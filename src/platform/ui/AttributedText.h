#pragma once
// Draws an attributed string with pango, in the manner of the platform's
// text layer: one line per line of the text (no wrapping), from the top
// left of where it is drawn, each range in its own colour, font and
// underline, the rest in the given defaults.
#include <cairo.h>

#include "platform/graphics/AttributedString.h"
#include "platform/graphics/Geometry.h"

namespace ui {

struct AttributedTextDefaults {
    graphics::Font font = graphics::Font::systemFont(17);
    graphics::Color color = graphics::Color::black();
};

void drawAttributedString(cairo_t* cr, const graphics::AttributedString& text,
                          graphics::Point origin, const AttributedTextDefaults& defaults);
// The size the text takes when drawn so.
graphics::Size measureAttributedString(const graphics::AttributedString& text,
                                       const AttributedTextDefaults& defaults);

}  // namespace ui
