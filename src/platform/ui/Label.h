#pragma once
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/View.h"

namespace ui {

enum class TextAlignment { Left, Center, Right };

// One or more lines of text, drawn with pango.
class Label : public View {
public:
    static std::shared_ptr<Label> create(Rect frame = {});
    const char* className() const override { return "Label"; }
    const std::string& text() const { return text_; }
    void setText(const std::string& text);
    graphics::Font font() const { return font_; }
    void setFont(graphics::Font font);
    Color textColor() const { return color_; }
    void setTextColor(Color color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    // The text drawn once more behind itself, moved by the offset, in the
    // shadow colour; no colour, no shadow.
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> color);
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size offset);
    int numberOfLines() const { return lines_; }  // 0 = as many as needed
    void setNumberOfLines(int lines);
    // The size the text needs within the width (0 = unlimited).
    Size sizeThatFits(double width) const;
    // Adds the text.
    void writeDescription(nlohmann::ordered_json& into) const override;
    void draw(cairo_t* cr, Rect bounds) const override;

protected:
    using View::View;

private:
    std::string text_;
    graphics::Font font_ = graphics::Font::systemFont(17);
    Color color_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    int lines_ = 1;
    std::optional<Color> shadowColor_;
    Size shadowOffset_{0, -1};
};

// Lays out and draws text with pango in a rectangle (shared by the views).
void drawText(cairo_t* cr, const std::string& text, const graphics::Font& font, Color color,
              Rect rect, TextAlignment alignment, int lines);
Size measureText(const std::string& text, const graphics::Font& font, double width, int lines);

}  // namespace ui
