#pragma once
// A label that draws its text once more behind itself, moved by an offset and
// in a colour of its own: the text shadow of the sheet's title. The
// platform's label has no text shadow.
#include <memory>
#include <optional>

#include "platform/ui/Label.h"

namespace app {

class ShareTileSheetShadowLabel : public ui::Label {
public:
    static std::shared_ptr<ShareTileSheetShadowLabel> create(ui::Rect frame = {});
    const char* className() const override { return "Label"; }

    // No colour, no shadow.
    std::optional<ui::Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<ui::Color> color);
    ui::Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(ui::Size offset);

    void draw(cairo_t* cr, ui::Rect bounds) const override;

private:
    using ui::Label::Label;
    std::optional<ui::Color> shadowColor_;
    ui::Size shadowOffset_{0, -1};
};

}  // namespace app
