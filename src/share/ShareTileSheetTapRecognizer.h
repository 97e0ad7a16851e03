#pragma once
// The tap recognizer of a share sheet and of its panel. The platform gives a
// tap that lands on a plain view to the responder chain, which stops only at a
// controller's root view, so a plain view never learns of its own taps. The
// sheet answers its hit test with this control instead: the application then
// sends it the tap as a touch-up-inside, which runs the recognizer's action.
// The recognizer lies in no view tree; it only remembers the view it serves.
#include <functional>
#include <memory>

#include "platform/ui/Control.h"

namespace app {

class ShareTileSheetTapRecognizer : public ui::Control {
public:
    static std::shared_ptr<ShareTileSheetTapRecognizer> create(
        const std::shared_ptr<ui::View>& view, std::function<void()> action);
    const char* className() const override { return "TapGestureRecognizer"; }
    // The view whose taps this recognizer takes; empty once that view is gone.
    std::shared_ptr<ui::View> view() const { return view_.lock(); }

private:
    ShareTileSheetTapRecognizer() = default;
    std::weak_ptr<ui::View> view_;
};

}  // namespace app
