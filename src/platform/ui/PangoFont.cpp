#include "platform/ui/PangoFont.h"

#include <pango/pangocairo.h>

#include <cmath>
#include <string>

namespace ui {

namespace {

// The default sans face may lack Chinese; naming a CJK face after the asked
// family lets pango take glyphs from it where the first has none.
constexpr const char* kCJKFallback = "WenQuanYi Micro Hei";

}  // namespace

PangoFontDescription* pangoFontDescription(const graphics::Font& font) {
    std::string family = font.family.empty() || font.family == "sans-serif" ? "Sans" : font.family;
    family += std::string(",") + kCJKFallback;
    PangoFontDescription* desc = pango_font_description_new();
    pango_font_description_set_family(desc, family.c_str());
    // Our user space is in points, so a point size is an absolute size.
    double size = font.pointSize > 0 && std::isfinite(font.pointSize) ? font.pointSize : 17;
    pango_font_description_set_absolute_size(desc, size * PANGO_SCALE);
    pango_font_description_set_weight(desc, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    return desc;
}

void unhintMetrics(PangoContext* context) {
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
}

}  // namespace ui
