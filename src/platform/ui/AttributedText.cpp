#include "platform/ui/AttributedText.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <cmath>

#include "platform/foundation/Log.h"
#include "platform/ui/PangoFont.h"

namespace ui {

namespace {

guint16 channel(double value) {
    double clamped = std::isfinite(value) ? std::fmin(1.0, std::fmax(0.0, value)) : 0;
    return static_cast<guint16>(std::lround(clamped * 65535));
}

PangoUnderline underline(std::int32_t style) {
    switch (style & 0xff) {
        case graphics::UnderlineStyleNone:
            return PANGO_UNDERLINE_NONE;
        case graphics::UnderlineStyleDouble:
            return PANGO_UNDERLINE_DOUBLE;
        default:
            // Single, thick and any other line style: one line.
            return PANGO_UNDERLINE_SINGLE;
    }
}

void insert(PangoAttrList* list, PangoAttribute* attribute, guint start, guint end) {
    attribute->start_index = start;
    attribute->end_index = end;
    pango_attr_list_insert(list, attribute);
}

// Later runs are inserted later, so they win where they overlap.
void configure(PangoLayout* layout, const graphics::AttributedString& text,
               const AttributedTextDefaults& defaults) {
    const std::string& s = text.string();
    if (!g_utf8_validate(s.data(), static_cast<gssize>(s.size()), nullptr)) {
        foundation::Log::write("AttributedText: text is not valid UTF-8; drawing it replaced");
        gchar* fixed = g_utf8_make_valid(s.data(), static_cast<gssize>(s.size()));
        pango_layout_set_text(layout, fixed, -1);
        g_free(fixed);
        return;  // byte offsets of the ranges no longer hold
    }
    pango_layout_set_text(layout, s.data(), static_cast<int>(s.size()));
    PangoFontDescription* base = pangoFontDescription(defaults.font);
    pango_layout_set_font_description(layout, base);
    pango_font_description_free(base);

    PangoAttrList* list = pango_attr_list_new();
    for (const auto& run : text.runs()) {
        auto start = static_cast<guint>(text.byteOffset(run.location));
        auto end = static_cast<guint>(text.byteOffset(run.location + run.length));
        if (start >= end) continue;
        const auto& a = run.attributes;
        if (a.foregroundColor) {
            insert(list,
                   pango_attr_foreground_new(channel(a.foregroundColor->red),
                                             channel(a.foregroundColor->green),
                                             channel(a.foregroundColor->blue)),
                   start, end);
            insert(list, pango_attr_foreground_alpha_new(channel(a.foregroundColor->alpha)), start,
                   end);
        }
        if (a.font) {
            PangoFontDescription* desc = pangoFontDescription(*a.font);
            insert(list, pango_attr_font_desc_new(desc), start, end);
            pango_font_description_free(desc);
        }
        if (a.underlineStyle)
            insert(list, pango_attr_underline_new(underline(*a.underlineStyle)), start, end);
    }
    pango_layout_set_attributes(layout, list);
    pango_attr_list_unref(list);
}

}  // namespace

void drawAttributedString(cairo_t* cr, const graphics::AttributedString& text,
                          graphics::Point origin, const AttributedTextDefaults& defaults) {
    if (text.string().empty()) return;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    unhintMetrics(pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    configure(layout, text, defaults);
    cairo_save(cr);
    const auto& c = defaults.color;
    cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
    cairo_move_to(cr, origin.x, origin.y);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

graphics::Size measureAttributedString(const graphics::AttributedString& text,
                                       const AttributedTextDefaults& defaults) {
    if (text.string().empty()) return {};
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    unhintMetrics(context);
    PangoLayout* layout = pango_layout_new(context);
    configure(layout, text, defaults);
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    g_object_unref(layout);
    g_object_unref(context);
    return {std::ceil(static_cast<double>(logical.width) / PANGO_SCALE),
            std::ceil(static_cast<double>(logical.height) / PANGO_SCALE)};
}

}  // namespace ui
