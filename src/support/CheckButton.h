#pragma once
// A button laid out as a check box: the box picture 24 by 24 at the top
// left, the title from 30 points in to the right edge.
#include <memory>

#include "platform/ui/Button.h"

namespace app {

class CheckButton : public ui::Button {
public:
    static std::shared_ptr<CheckButton> create(ui::Rect frame = {});
    const char* className() const override { return "CheckButton"; }
    ui::Rect imageRectForContentRect(ui::Rect contentRect) const override;
    ui::Rect titleRectForContentRect(ui::Rect contentRect) const override;

private:
    using ui::Button::Button;
};

}  // namespace app
