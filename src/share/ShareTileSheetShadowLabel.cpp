/*
 * Draws a label's text twice when a shadow colour is set: first in that colour, shifted by the
 * offset, then in the text colour at its own place. Each setter asks for a redraw.
 */
#include "share/ShareTileSheetShadowLabel.h"

namespace app {

std::shared_ptr<ShareTileSheetShadowLabel> ShareTileSheetShadowLabel::create(ui::Rect frame) {
    // The constructors are private, so create is the only way to make this label.
    return std::shared_ptr<ShareTileSheetShadowLabel>(new ShareTileSheetShadowLabel(frame));
}

void ShareTileSheetShadowLabel::setShadowColor(std::optional<ui::Color> color) {
    shadowColor_ = color;
    ui::setNeedsDisplay();
}

void ShareTileSheetShadowLabel::setShadowOffset(ui::Size offset) {
    shadowOffset_ = offset;
    ui::setNeedsDisplay();
}

void ShareTileSheetShadowLabel::draw(cairo_t* cr, ui::Rect bounds) const {
    // Background, then the shadow, then the text over it.
    ui::View::draw(cr, bounds);
    // With the title's white colour and (0, 0.8) offset, the shadow is drawn 0.8 points lower than
    // the text.
    if (shadowColor_) {
        ui::Rect moved = bounds;
        moved.origin.x += shadowOffset_.width;
        moved.origin.y += shadowOffset_.height;
        ui::drawText(cr, text(), font(), *shadowColor_, moved, textAlignment(), numberOfLines());
    }
    ui::drawText(cr, text(), font(), textColor(), bounds, textAlignment(), numberOfLines());
}

}  // namespace app
