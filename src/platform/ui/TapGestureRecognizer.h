#pragma once
// A tap recognizer on a view, as the platform's gesture recognizers: a tap
// that lands on the view (or on a plain view inside it that no nearer
// recognizer takes) runs the action, before the responder chain sees it.
// Controls inside the view keep their own taps.
#include <functional>
#include <memory>

#include "platform/graphics/Geometry.h"

namespace ui {

class View;

class TapGestureRecognizer {
public:
    using Action = std::function<void(TapGestureRecognizer&)>;
    static std::shared_ptr<TapGestureRecognizer> create(std::function<void()> action);
    // An action that reads the recognizer (where the tap landed).
    static std::shared_ptr<TapGestureRecognizer> createWithLocation(Action action);
    // The view it was added to; empty before that and once the view is gone.
    std::shared_ptr<View> view() const { return view_.lock(); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // Runs the action (the application calls it for a recognized tap, with
    // where the tap landed in the window's points).
    void recognize();
    void recognize(graphics::Point locationInWindow);
    // Where the last recognized tap landed, in the window's points.
    graphics::Point locationInWindow() const { return location_; }

private:
    friend class View;
    TapGestureRecognizer() = default;
    Action action_;
    std::weak_ptr<View> view_;
    bool enabled_ = true;
    graphics::Point location_;
};

}  // namespace ui
