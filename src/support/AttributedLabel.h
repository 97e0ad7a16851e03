#pragma once
// A label that draws an attributed text: ranges of it in their own colour,
// font and underline style. Ranges count the text's UTF-16 code units, and
// a range that does not lie within the label's text changes nothing.
//
// The text is drawn the way the platform's text layer draws it: from the
// top left of a rectangle 23 points in and 2 down, 26 points narrower than
// the label, on one line per line of text. A range's font is kept at twice
// its size and the layer drawn at half scale, so the text shows at the
// fonts' own sizes; text without a font of its own shows in the layer's
// default, Helvetica of 36 points at half scale, and without a colour of
// its own in the layer's default white. The label's own text drawing does
// not run.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/AttributedString.h"
#include "platform/ui/Label.h"

namespace app {

class AttributedLabel : public ui::Label {
public:
    static std::shared_ptr<AttributedLabel> create(ui::Rect frame = {});
    const char* className() const override { return "AttributedLabel"; }

    // The label's text, then a new attributed text of it without
    // attributes; nothing sets no text and no attributed text.
    void setText(const std::optional<std::string>& text);
    std::shared_ptr<graphics::AttributedString> attString() const { return attString_; }
    void setAttString(std::shared_ptr<graphics::AttributedString> text) {
        attString_ = std::move(text);
    }

    void setColor(ui::Color color, std::int64_t location, std::int64_t length);
    using ui::Label::setFont;
    void setFont(const graphics::Font& font, std::int64_t location, std::int64_t length);
    void setStyle(std::int32_t style, std::int64_t location, std::int64_t length);

    // Where the text layer lies in the label: x 23, y 2, the width less 26,
    // the full height.
    ui::Rect textLayerFrame() const;
    static constexpr double kLayerScale = 0.5;

    void draw(cairo_t* cr, ui::Rect bounds) const override;

private:
    using ui::Label::Label;
    // The range lies within the label's text.
    bool within(std::int64_t location, std::int64_t length) const;
    std::shared_ptr<graphics::AttributedString> attString_;
};

}  // namespace app
