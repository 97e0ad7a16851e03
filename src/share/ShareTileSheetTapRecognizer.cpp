/*
 * Creates a recognizer that holds its view only weakly and turns each touch-up-inside into a call
 * of the action. An empty action adds no target, so its taps do nothing.
 */
#include "share/ShareTileSheetTapRecognizer.h"

namespace app {

std::shared_ptr<ShareTileSheetTapRecognizer> ShareTileSheetTapRecognizer::create(
    const std::shared_ptr<ui::View>& view, std::function<void()> action) {
    auto recognizer =
        std::shared_ptr<ShareTileSheetTapRecognizer>(new ShareTileSheetTapRecognizer());
    recognizer->view_ = view;
    if (action)
        recognizer->addTarget(
            ui::ControlEvent::TouchUpInside,
            [action = std::move(action)](ui::Control&, const ui::TouchEvent&) { action(); });
    return recognizer;
}

}  // namespace app
