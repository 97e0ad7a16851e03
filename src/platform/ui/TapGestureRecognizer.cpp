#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(std::function<void()> action) {
    if (!action) return createWithLocation({});
    return createWithLocation([action = std::move(action)](TapGestureRecognizer&) { action(); });
}

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::createWithLocation(Action action) {
    auto recognizer = std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer());
    recognizer->action_ = std::move(action);
    return recognizer;
}

void TapGestureRecognizer::recognize() {
    // Copied first: the action may drop the recognizer with its view (an
    // action reads the recognizer before it does anything that may).
    if (auto action = action_) action(*this);
}

void TapGestureRecognizer::recognize(graphics::Point locationInWindow) {
    location_ = locationInWindow;
    recognize();
}

}  // namespace ui
