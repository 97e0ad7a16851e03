#pragma once
// A popover: a content view controller shown in a small panel with an arrow
// that points at a view, over the key window. The panel's size is the
// content view's frame size; its look is a corner radius, a base colour and
// an optional gradient. A touch anywhere outside the panel dismisses it,
// animated; so does dismiss().
//
// The controller owns its content and the views it shows; whoever keeps the
// controller keeps the popover. Releasing it takes a showing popover off the
// screen at once.
#include <memory>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace ui {

class PopoverController : public std::enable_shared_from_this<PopoverController> {
public:
    static constexpr double kArrowHeight = 10;
    static constexpr double kArrowWidth = 20;
    // Kept free between the panel and the screen's edges.
    static constexpr double kScreenMargin = 6;
    static constexpr double kFadeDuration = 0.2;

    enum class ArrowDirection { Up, Down };

    static std::shared_ptr<PopoverController> create(std::shared_ptr<ViewController> content);
    ~PopoverController();
    PopoverController(const PopoverController&) = delete;
    PopoverController& operator=(const PopoverController&) = delete;

    std::shared_ptr<ViewController> contentViewController() const { return content_; }
    // The content view's frame size.
    Size popoverContentSize();

    int cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(int radius) { cornerRadius_ = radius; }
    Color baseColor() const { return baseColor_; }
    void setBaseColor(Color color) { baseColor_ = color; }
    bool gradientEnabled() const { return gradient_; }
    void setGradientEnabled(bool enabled) { gradient_ = enabled; }

    // Shows the popover pointing at the view that received the event's
    // touch (the deepest view at the touch in the key window). An event
    // without a touch points at the top of the window's centre.
    void presentPopoverFromEvent(const TouchEvent& event, bool animated);
    // Shows it pointing at a rectangle of a view.
    void presentPopoverFromRect(Rect rect, View& inView, bool animated);
    void dismissPopover(bool animated);
    bool isPopoverVisible() const;

    // Where it shows, in the window's coordinates: the rectangle pointed
    // at, the panel (arrow included) and the arrow's direction.
    Rect anchorRect() const { return anchor_; }
    Rect panelFrame() const;
    ArrowDirection arrowDirection() const { return direction_; }
    // The full-window view that carries the panel (null when not shown).
    std::shared_ptr<View> overlayView() const { return overlay_; }

private:
    explicit PopoverController(std::shared_ptr<ViewController> content)
        : content_(std::move(content)) {}
    void removeOverlay();

    std::shared_ptr<ViewController> content_;
    int cornerRadius_ = 8;
    Color baseColor_ = Color::white();
    bool gradient_ = true;
    Rect anchor_;
    ArrowDirection direction_ = ArrowDirection::Up;
    std::shared_ptr<View> overlay_;
    std::shared_ptr<View> panel_;
    // Counts shows and dismissals, so that the end of a fade-out only
    // removes the overlay when nothing showed it again meanwhile.
    std::uint64_t generation_ = 0;
};

}  // namespace ui
