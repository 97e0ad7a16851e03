#include "platform/ui/TapGestureRecognizer.h"

namespace ui {

std::shared_ptr<TapGestureRecognizer> TapGestureRecognizer::create(std::function<void()> action) {
    auto recognizer = std::shared_ptr<TapGestureRecognizer>(new TapGestureRecognizer());
    recognizer->action_ = std::move(action);
    return recognizer;
}

void TapGestureRecognizer::recognize() const {
    // Copied first: the action may drop the recognizer with its view.
    if (auto action = action_) action();
}

}  // namespace ui
