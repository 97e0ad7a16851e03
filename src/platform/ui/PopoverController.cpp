#include "platform/ui/PopoverController.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/RoundedRect.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

// The clear view over the whole window behind the panel: a touch that lands
// on it is a touch outside the popover.
class PopoverBackdrop : public Control {
public:
    static std::shared_ptr<PopoverBackdrop> create(Rect frame) {
        return std::shared_ptr<PopoverBackdrop>(new PopoverBackdrop(frame));
    }
    const char* className() const override { return "PopoverBackdrop"; }

protected:
    using Control::Control;
};

// The panel: the body with rounded corners and the arrow, in the base
// colour, lighter towards the top when the gradient is on. A control, so
// that a touch on the panel beside the content's own controls stays here.
class PopoverPanel : public Control {
public:
    static std::shared_ptr<PopoverPanel> create(Rect frame) {
        return std::shared_ptr<PopoverPanel>(new PopoverPanel(frame));
    }
    const char* className() const override { return "PopoverPanel"; }

    void configure(PopoverController::ArrowDirection direction, double arrowX, double radius,
                   Color base, bool gradient) {
        direction_ = direction;
        arrowX_ = arrowX;
        radius_ = radius;
        base_ = base;
        gradient_ = gradient;
    }

    void draw(cairo_t* cr, Rect bounds) const override {
        Control::draw(cr, bounds);
        const double arrowH = PopoverController::kArrowHeight;
        const double halfArrow = PopoverController::kArrowWidth / 2;
        const bool up = direction_ == PopoverController::ArrowDirection::Up;
        Rect body = Rect::make(bounds.minX(), bounds.minY() + (up ? arrowH : 0), bounds.width(),
                               bounds.height() - arrowH);
        cairo_save(cr);
        addRoundedRect(cr, body, radius_);
        double x = bounds.minX() + arrowX_;
        if (up) {
            cairo_move_to(cr, x - halfArrow, body.minY());
            cairo_line_to(cr, x, bounds.minY());
            cairo_line_to(cr, x + halfArrow, body.minY());
        } else {
            cairo_move_to(cr, x - halfArrow, body.maxY());
            cairo_line_to(cr, x, bounds.maxY());
            cairo_line_to(cr, x + halfArrow, body.maxY());
        }
        cairo_close_path(cr);
        if (gradient_) {
            auto lighter = [](double channel) { return channel + (1 - channel) * 0.25; };
            cairo_pattern_t* pattern =
                cairo_pattern_create_linear(0, bounds.minY(), 0, bounds.maxY());
            cairo_pattern_add_color_stop_rgba(pattern, 0, lighter(base_.red), lighter(base_.green),
                                              lighter(base_.blue), base_.alpha);
            cairo_pattern_add_color_stop_rgba(pattern, 1, base_.red, base_.green, base_.blue,
                                              base_.alpha);
            cairo_set_source(cr, pattern);
            cairo_fill(cr);
            cairo_pattern_destroy(pattern);
        } else {
            cairo_set_source_rgba(cr, base_.red, base_.green, base_.blue, base_.alpha);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }

protected:
    using Control::Control;

private:
    PopoverController::ArrowDirection direction_ = PopoverController::ArrowDirection::Up;
    double arrowX_ = 0, radius_ = 0;
    Color base_ = Color::white();
    bool gradient_ = false;
};

}  // namespace

std::shared_ptr<PopoverController> PopoverController::create(
    std::shared_ptr<ViewController> content) {
    if (!content) foundation::Log::write("popover: made without a content view controller");
    return std::shared_ptr<PopoverController>(new PopoverController(std::move(content)));
}

PopoverController::~PopoverController() {
    // Nothing may point back at a controller that is gone: the backdrop's
    // action holds it weakly, and the views leave the window now.
    removeOverlay();
}

Size PopoverController::popoverContentSize() {
    return content_ ? content_->view()->frame().size : Size{};
}

Rect PopoverController::panelFrame() const {
    return panel_ ? panel_->frame() : Rect{};
}

bool PopoverController::isPopoverVisible() const {
    return overlay_ && panel_ && overlay_->superview() && overlay_->alpha() > 0;
}

void PopoverController::presentPopoverFromEvent(const TouchEvent& event, bool animated) {
    auto window = Application::shared().keyWindow();
    if (!window) {
        foundation::Log::write("popover: there is no key window; not shown");
        return;
    }
    if (event.allTouches.empty()) {
        foundation::Log::write("popover: the event carries no touch; shown at the window's top");
        Rect top = Rect::make(window->bounds().width() / 2, 0, 0, 0);
        presentPopoverFromRect(top, *window, animated);
        return;
    }
    Point at = event.allTouches.front().locationInWindow;
    auto touched = window->hitTest(at);
    // A touch on the backdrop of a popover already showing points at the
    // same place again.
    if (touched && overlay_ && touched->isDescendantOf(overlay_.get())) touched = nullptr;
    if (!touched) {
        presentPopoverFromRect(Rect::make(at.x, at.y, 0, 0), *window, animated);
        return;
    }
    presentPopoverFromRect(touched->bounds(), *touched, animated);
}

void PopoverController::presentPopoverFromRect(Rect rect, View& inView, bool animated) {
    auto window = Application::shared().keyWindow();
    if (!window) {
        foundation::Log::write("popover: there is no key window; not shown");
        return;
    }
    if (!content_) {
        foundation::Log::write("popover: nothing to show; not shown");
        return;
    }
    removeOverlay();
    ++generation_;
    Rect local = Rect::make(rect.minX() - inView.bounds().minX(),
                            rect.minY() - inView.bounds().minY(), rect.width(), rect.height());
    anchor_ = inView.convertToRoot(local);
    if (inView.rootView() != window) {
        foundation::Log::write("popover: the view pointed at is not in the key window");
        anchor_ = Rect::make(window->bounds().width() / 2, 0, 0, 0);
    }

    auto contentView = content_->view();
    Size size = contentView->frame().size;
    Rect screen = window->bounds();
    const double panelHeight = size.height + kArrowHeight;
    // Below the anchor when it fits, else above it.
    direction_ = anchor_.maxY() + panelHeight + kScreenMargin <= screen.maxY() ||
                         anchor_.minY() - panelHeight - kScreenMargin < screen.minY()
                     ? ArrowDirection::Up
                     : ArrowDirection::Down;
    const double anchorMidX = anchor_.minX() + anchor_.width() / 2;
    double x = anchorMidX - size.width / 2;
    x = std::clamp(
        x, screen.minX() + kScreenMargin,
        std::max(screen.minX() + kScreenMargin, screen.maxX() - kScreenMargin - size.width));
    double y = direction_ == ArrowDirection::Up ? anchor_.maxY() : anchor_.minY() - panelHeight;
    double radius = std::max(0, cornerRadius_);
    double arrowX =
        std::clamp(anchorMidX - x, radius + kArrowWidth / 2,
                   std::max(radius + kArrowWidth / 2, size.width - radius - kArrowWidth / 2));

    auto backdrop = PopoverBackdrop::create(screen);
    backdrop->addTarget(ControlEvent::TouchUpInside,
                        [weak = weak_from_this()](Control&, const TouchEvent&) {
                            if (auto popover = weak.lock()) popover->dismissPopover(true);
                        });
    auto panel = PopoverPanel::create(Rect::make(x, y, size.width, panelHeight));
    panel->configure(direction_, arrowX, radius, baseColor_, gradient_);
    contentView->setFrame(Rect::make(0, direction_ == ArrowDirection::Up ? kArrowHeight : 0,
                                     size.width, size.height));
    panel->addSubview(contentView);
    backdrop->addSubview(panel);
    overlay_ = backdrop;
    panel_ = panel;

    content_->beginAppearance(true, animated);
    window->addSubview(backdrop);
    content_->layoutView();
    if (!animated) {
        content_->endAppearance(true, false);
        return;
    }
    backdrop->setAlpha(0);
    Animator::animate(
        kFadeDuration, [backdrop] { backdrop->setAlpha(1); },
        [weak = weak_from_this(), generation = generation_](bool) {
            auto popover = weak.lock();
            if (popover && popover->generation_ == generation && popover->content_)
                popover->content_->endAppearance(true, true);
        });
}

void PopoverController::dismissPopover(bool animated) {
    if (!isPopoverVisible()) return;
    auto generation = ++generation_;
    foundation::Log::write(animated ? "popover: dismissed, animated" : "popover: dismissed");
    if (content_) content_->beginAppearance(false, animated);
    if (!animated) {
        removeOverlay();
        if (content_) content_->endAppearance(false, false);
        return;
    }
    auto overlay = overlay_;
    Animator::animate(
        kFadeDuration, [overlay] { overlay->setAlpha(0); },
        [weak = weak_from_this(), generation](bool) {
            auto popover = weak.lock();
            // Shown again meanwhile: that showing stays.
            if (!popover || popover->generation_ != generation) return;
            popover->removeOverlay();
            if (popover->content_) popover->content_->endAppearance(false, true);
        });
}

void PopoverController::removeOverlay() {
    if (panel_ && content_ && content_->isViewLoaded() && content_->view()->superview() == panel_)
        content_->view()->removeFromSuperview();
    if (overlay_) overlay_->removeFromSuperview();
    overlay_.reset();
    panel_.reset();
}

}  // namespace ui
