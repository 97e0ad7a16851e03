#pragma once
// A pango font description for one of our fonts, and the metrics settings,
// shared by every view that lays out text with pango.
#include <pango/pango.h>

#include "platform/graphics/Font.h"

namespace ui {

// The caller frees it (pango_font_description_free).
PangoFontDescription* pangoFontDescription(const graphics::Font& font);

// Metrics that do not depend on the device's pixel grid, so that measured
// and drawn sizes agree at every screen scale.
void unhintMetrics(PangoContext* context);

}  // namespace ui
