#pragma once
// A pan recognizer on a view, as the platform's gesture recognizers: a press
// on the view (or on a plain view inside it that no nearer recognizer takes)
// that then moves further than a tap may becomes a pan. Its action runs when
// the pan begins, on every move, and when it ends; the translation is the
// distance the pointer moved since the press, in the window's points.
// Controls inside the view keep their own presses.
#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

namespace ui {

class View;

enum class GestureState { Possible, Began, Changed, Ended };

class PanGestureRecognizer {
public:
    using Action = std::function<void(PanGestureRecognizer&)>;
    static std::shared_ptr<PanGestureRecognizer> create(Action action);
    // The view it was added to; empty before that and once the view is gone.
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    GestureState state() const { return state_; }
    graphics::Point translation() const { return translation_; }
    // Moves the reference point, so that later translations count from
    // here (an action that applies each step sets it back to zero).
    void setTranslation(graphics::Point translation);

    // Where the press began and where the pointer is now, in the window's
    // points.
    graphics::Point startLocation() const { return start_; }
    graphics::Point locationInWindow() const { return {start_.x + moved_.x, start_.y + moved_.y}; }

    // The application tells where the press began when it picks this
    // recognizer for it, then calls the rest with the pointer's distance
    // from the press.
    void setStartLocation(graphics::Point locationInWindow) { start_ = locationInWindow; }
    void begin(graphics::Point translation);
    void change(graphics::Point translation);
    void end(graphics::Point translation);

private:
    friend class View;
    PanGestureRecognizer() = default;
    void update(GestureState state, graphics::Point translation);
    Action action_;
    std::weak_ptr<View> view_;
    bool enabled_ = true;
    GestureState state_ = GestureState::Possible;
    // The pointer's distance from the press as last reported, and the part
    // of it set aside by setTranslation.
    graphics::Point moved_, offset_;
    graphics::Point start_;
    graphics::Point translation_;
};

}  // namespace ui
