#include "support/AttributedLabel.h"

#include "platform/ui/AttributedText.h"

namespace app {

namespace {

// The text layer's own font and colour, at its own (double) scale.
const ui::AttributedTextDefaults& layerDefaults() {
    static const ui::AttributedTextDefaults defaults{graphics::Font{"Helvetica", 36, false},
                                                     ui::Color::white()};
    return defaults;
}

}  // namespace

std::shared_ptr<AttributedLabel> AttributedLabel::create(ui::Rect frame) {
    return std::shared_ptr<AttributedLabel>(new AttributedLabel(frame));
}

void AttributedLabel::setText(const std::optional<std::string>& text) {
    ui::Label::setText(text.value_or(""));
    attString_ = text ? std::make_shared<graphics::AttributedString>(*text) : nullptr;
}

bool AttributedLabel::within(std::int64_t location, std::int64_t length) const {
    // n comes from the label's own text, which setText keeps equal to the
    // attributed text's.
    std::int64_t n = graphics::utf16Length(text());
    return attString_ && location >= 0 && location < n && length >= 0 && length <= n - location;
}

void AttributedLabel::setColor(ui::Color color, std::int64_t location, std::int64_t length) {
    if (!within(location, length)) return;
    attString_->addForegroundColor(color, location, length);
    ui::setNeedsDisplay();
}

void AttributedLabel::setFont(const graphics::Font& font, std::int64_t location,
                              std::int64_t length) {
    if (!within(location, length)) return;
    // At twice its size: the layer that draws it is at half scale.
    graphics::Font doubled = font;
    doubled.pointSize = font.pointSize * 2;
    attString_->addFont(doubled, location, length);
    ui::setNeedsDisplay();
}

void AttributedLabel::setStyle(std::int32_t style, std::int64_t location, std::int64_t length) {
    if (!within(location, length)) return;
    attString_->addUnderlineStyle(style, location, length);
    ui::setNeedsDisplay();
}

ui::Rect AttributedLabel::textLayerFrame() const {
    return ui::Rect::make(23, 2, frame().width() - 26, frame().height());
}

void AttributedLabel::draw(cairo_t* cr, ui::Rect bounds) const {
    ui::View::draw(cr, bounds);
    if (!attString_) return;
    ui::Rect layer = textLayerFrame();
    if (layer.isEmpty()) return;
    cairo_save(cr);
    cairo_translate(cr, bounds.minX() + layer.minX(), bounds.minY() + layer.minY());
    cairo_scale(cr, kLayerScale, kLayerScale);
    ui::drawAttributedString(cr, *attString_, {0, 0}, layerDefaults());
    cairo_restore(cr);
}

}  // namespace app
