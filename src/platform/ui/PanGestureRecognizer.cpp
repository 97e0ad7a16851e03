#include "platform/ui/PanGestureRecognizer.h"

#include <cmath>

namespace ui {

namespace {
bool isFinite(graphics::Point point) {
    return std::isfinite(point.x) && std::isfinite(point.y);
}
}  // namespace

std::shared_ptr<PanGestureRecognizer> PanGestureRecognizer::create(Action action) {
    auto recognizer = std::shared_ptr<PanGestureRecognizer>(new PanGestureRecognizer());
    recognizer->action_ = std::move(action);
    return recognizer;
}

void PanGestureRecognizer::setTranslation(graphics::Point translation) {
    if (!isFinite(translation)) return;
    offset_ = {moved_.x - translation.x, moved_.y - translation.y};
    translation_ = translation;
}

void PanGestureRecognizer::begin(graphics::Point translation) {
    offset_ = {};
    update(GestureState::Began, translation);
}

void PanGestureRecognizer::change(graphics::Point translation) {
    if (state_ != GestureState::Began && state_ != GestureState::Changed) return;
    update(GestureState::Changed, translation);
}

void PanGestureRecognizer::end(graphics::Point translation) {
    if (state_ != GestureState::Began && state_ != GestureState::Changed) return;
    update(GestureState::Ended, translation);
}

void PanGestureRecognizer::update(GestureState state, graphics::Point translation) {
    // A point the system could not place keeps the last one.
    if (isFinite(translation)) moved_ = translation;
    translation_ = {moved_.x - offset_.x, moved_.y - offset_.y};
    state_ = state;
    // Copied first: the action may drop the recognizer with its view.
    if (auto action = action_) action(*this);
}

}  // namespace ui
