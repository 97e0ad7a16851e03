#pragma once
// A pango font description for one of our fonts, shared by every view that
// lays out text with pango.
#include <pango/pango.h>

#include "platform/graphics/Font.h"

namespace ui {

// The caller frees it (pango_font_description_free).
PangoFontDescription* pangoFontDescription(const graphics::Font& font);

}  // namespace ui
