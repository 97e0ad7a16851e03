#pragma once
// One line of text laid out with pango as a text field shows it: how wide
// it is, where the caret stands at each position, which position a point
// falls on, and the composition's underline. Measuring and drawing share
// one layout, so that a click lands where the text was drawn.
#include <cairo.h>

#include <cstddef>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/Geometry.h"

typedef struct _PangoLayout PangoLayout;

namespace ui {

class TextLine {
public:
    // The text is UTF-8 (invalid bytes show as replacement characters).
    TextLine(const std::string& text, const graphics::Font& font);
    ~TextLine();
    TextLine(const TextLine&) = delete;
    TextLine& operator=(const TextLine&) = delete;

    graphics::Size size() const;
    // Where a caret before the byte offset stands, from the line's left.
    double caretX(std::size_t offset) const;
    // The caret position (a byte offset) nearest to a distance from the
    // line's left.
    std::size_t offsetAtX(double x) const;
    // Underlines the bytes [start, end) (a composition).
    void underline(std::size_t start, std::size_t end);
    // Draws the line with its top left at `origin`.
    void draw(cairo_t* cr, graphics::Point origin, graphics::Color color) const;

private:
    std::string text_;
    PangoLayout* layout_ = nullptr;
};

}  // namespace ui
