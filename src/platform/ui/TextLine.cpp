#include "platform/ui/TextLine.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "platform/ui/PangoFont.h"

namespace ui {

TextLine::TextLine(const std::string& text, const graphics::Font& font) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
        text_ = text;
    } else {
        gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
        text_ = fixed;
        g_free(fixed);
    }
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    unhintMetrics(context);
    layout_ = pango_layout_new(context);
    g_object_unref(context);
    PangoFontDescription* desc = pangoFontDescription(font);
    pango_layout_set_font_description(layout_, desc);
    pango_font_description_free(desc);
    pango_layout_set_single_paragraph_mode(layout_, TRUE);
    pango_layout_set_text(layout_, text_.data(), static_cast<int>(text_.size()));
}

TextLine::~TextLine() {
    g_object_unref(layout_);
}

graphics::Size TextLine::size() const {
    PangoRectangle logical;
    pango_layout_get_extents(layout_, nullptr, &logical);
    return {static_cast<double>(logical.width) / PANGO_SCALE,
            std::ceil(static_cast<double>(logical.height) / PANGO_SCALE)};
}

double TextLine::caretX(std::size_t offset) const {
    PangoRectangle strong;
    int index = static_cast<int>(std::min(offset, text_.size()));
    pango_layout_get_cursor_pos(layout_, index, &strong, nullptr);
    return static_cast<double>(strong.x) / PANGO_SCALE;
}

std::size_t TextLine::offsetAtX(double x) const {
    if (!std::isfinite(x) || x <= 0) return 0;
    int index = 0, trailing = 0;
    double limit = static_cast<double>(G_MAXINT / 2) / PANGO_SCALE;
    pango_layout_xy_to_index(layout_, static_cast<int>(std::min(x, limit) * PANGO_SCALE), 0, &index,
                             &trailing);
    // Past the middle of a character: the position after it.
    const char* at = g_utf8_offset_to_pointer(text_.data() + index, trailing);
    return std::min(static_cast<std::size_t>(at - text_.data()), text_.size());
}

void TextLine::underline(std::size_t start, std::size_t end) {
    PangoAttrList* list = pango_attr_list_new();
    PangoAttribute* attribute = pango_attr_underline_new(PANGO_UNDERLINE_SINGLE);
    attribute->start_index = static_cast<guint>(std::min(start, text_.size()));
    attribute->end_index = static_cast<guint>(std::min(end, text_.size()));
    pango_attr_list_insert(list, attribute);
    pango_layout_set_attributes(layout_, list);
    pango_attr_list_unref(list);
}

void TextLine::draw(cairo_t* cr, graphics::Point origin, graphics::Color color) const {
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    cairo_move_to(cr, origin.x, origin.y);
    // The layout was made for measuring: let it follow this target's scale.
    pango_cairo_update_layout(cr, layout_);
    pango_cairo_show_layout(cr, layout_);
    cairo_restore(cr);
}

}  // namespace ui
