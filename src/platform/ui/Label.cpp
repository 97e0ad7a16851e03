#include "platform/ui/Label.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/foundation/Log.h"
#include "platform/ui/PangoFont.h"

namespace ui {

namespace {

std::string validUTF8(const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
    foundation::Log::write(
        "Label: text is not valid UTF-8; drawing it with replacement characters");
    gchar* fixed = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
    std::string out = fixed;
    g_free(fixed);
    return out;
}

void configure(PangoLayout* layout, const std::string& text, const graphics::Font& font,
               double width, int lines, TextAlignment alignment) {
    PangoFontDescription* desc = pangoFontDescription(font);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    std::string valid = validUTF8(text);
    pango_layout_set_text(layout, valid.c_str(), static_cast<int>(valid.size()));
    if (width > 0 && std::isfinite(width)) {
        pango_layout_set_width(layout, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        if (lines > 0) {
            // A negative height limits the number of lines; the last one
            // shown ends in an ellipsis when text remains.
            pango_layout_set_height(layout, -lines);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
    }
    switch (alignment) {
        case TextAlignment::Left:
            pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
            break;
        case TextAlignment::Center:
            pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
            break;
        case TextAlignment::Right:
            pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
            break;
    }
}

Size layoutSize(PangoLayout* layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    return {std::ceil(static_cast<double>(logical.width) / PANGO_SCALE),
            std::ceil(static_cast<double>(logical.height) / PANGO_SCALE)};
}

}  // namespace

Size measureText(const std::string& text, const graphics::Font& font, double width, int lines) {
    if (text.empty()) return {};
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    unhintMetrics(context);
    PangoLayout* layout = pango_layout_new(context);
    configure(layout, text, font, width, lines, TextAlignment::Left);
    Size size = layoutSize(layout);
    g_object_unref(layout);
    g_object_unref(context);
    if (width > 0) size.width = std::min(size.width, width);
    return size;
}

void drawText(cairo_t* cr, const std::string& text, const graphics::Font& font, Color color,
              Rect rect, TextAlignment alignment, int lines) {
    if (text.empty() || rect.isEmpty()) return;
    PangoLayout* layout = pango_cairo_create_layout(cr);
    unhintMetrics(pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    configure(layout, text, font, rect.width(), lines, alignment);
    Size size = layoutSize(layout);
    cairo_save(cr);
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    // Centred vertically, as the platform's labels are.
    cairo_move_to(cr, rect.minX(), rect.minY() + (rect.height() - size.height) / 2);
    pango_cairo_show_layout(cr, layout);
    cairo_restore(cr);
    g_object_unref(layout);
}

std::shared_ptr<Label> Label::create(Rect frame) {
    return std::shared_ptr<Label>(new Label(frame));
}

void Label::setText(const std::string& text) {
    text_ = text;
    setNeedsDisplay();
}

void Label::setFont(graphics::Font font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

void Label::setTextColor(Color color) {
    color_ = color;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment) {
    alignment_ = alignment;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines) {
    lines_ = lines < 0 ? 0 : lines;
    setNeedsDisplay();
}

Size Label::sizeThatFits(double width) const {
    return measureText(text_, font_, width, lines_);
}

void Label::setShadowColor(std::optional<Color> color) {
    shadowColor_ = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset) {
    shadowOffset_ = offset;
    setNeedsDisplay();
}

void Label::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    if (shadowColor_) {
        Rect shadow = bounds;
        shadow.origin.x += shadowOffset_.width;
        shadow.origin.y += shadowOffset_.height;
        drawText(cr, text_, font_, *shadowColor_, shadow, alignment_, lines_);
    }
    drawText(cr, text_, font_, color_, bounds, alignment_, lines_);
}

void Label::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["text"] = text_;
}

}  // namespace ui
