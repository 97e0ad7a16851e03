#include "platform/ui/ProgressHUD.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/WeakSelf.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/DescriptionValues.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/RoundedRect.h"
#include "platform/ui/Window.h"

namespace ui {

namespace {

constexpr double kMargin = 20;
constexpr double kPadding = 4;
constexpr double kIndicatorSize = 37;
constexpr double kCornerRadius = 10;
const graphics::Font kLabelFont = graphics::Font::boldSystemFont(16);

struct HUDLayout {
    Rect panel, indicator, label;
};

// The panel in the middle of the bounds: the indicator (or custom view) on
// top, the label under it, a margin all round.
HUDLayout layOut(Rect bounds, HUDMode mode, const View* custom, const std::string& text) {
    Size indicator;
    if (mode == HUDMode::Indeterminate) indicator = {kIndicatorSize, kIndicatorSize};
    if (mode == HUDMode::CustomView && custom) indicator = custom->frame().size;
    double maxLabelWidth = std::max(0.0, bounds.width() - 4 * kMargin);
    Size label = text.empty() ? Size{} : measureText(text, kLabelFont, maxLabelWidth, 0);
    double gap = indicator.height > 0 && label.height > 0 ? kPadding : 0;
    double width = std::max(indicator.width, label.width) + 2 * kMargin;
    double height = indicator.height + gap + label.height + 2 * kMargin;
    double x = bounds.minX() + (bounds.width() - width) / 2;
    double y = bounds.minY() + (bounds.height() - height) / 2;
    HUDLayout out;
    out.panel = Rect::make(x, y, width, height);
    out.indicator = Rect::make(x + (width - indicator.width) / 2, y + kMargin, indicator.width,
                               indicator.height);
    out.label = Rect::make(x + (width - label.width) / 2, out.indicator.maxY() + gap, label.width,
                           label.height);
    return out;
}

// Twelve spokes fading round the circle, the way activity indicators look.
void drawActivityIndicator(cairo_t* cr, Rect r) {
    constexpr int kSpokes = 12;
    double cx = r.minX() + r.width() / 2, cy = r.minY() + r.height() / 2;
    double outer = r.width() / 2, inner = outer / 2;
    cairo_save(cr);
    cairo_set_line_width(cr, r.width() / 12);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kSpokes; ++i) {
        double angle = 2 * std::numbers::pi * i / kSpokes;
        cairo_set_source_rgba(cr, 1, 1, 1, (i + 1.0) / kSpokes);
        cairo_move_to(cr, cx + inner * std::cos(angle), cy + inner * std::sin(angle));
        cairo_line_to(cr, cx + (outer - 1) * std::cos(angle), cy + (outer - 1) * std::sin(angle));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

}  // namespace

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const std::shared_ptr<View>& view,
                                                         bool animated) {
    if (!view) {
        foundation::Log::write("ProgressHUD: no view to show a HUD on");
        return nullptr;
    }
    auto hud = std::shared_ptr<ProgressHUD>(new ProgressHUD(view->bounds()));
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

bool ProgressHUD::hideHUDForView(std::shared_ptr<View> view, bool animated) {
    if (!view) {
        auto& windows = Application::shared().windows();
        if (windows.empty()) return false;
        view = windows.back();
    }
    // The newest HUD that is still showing: one already on its way out is
    // left to finish, so that a second call reaches the HUD behind it.
    auto subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it);
        if (!hud || !hud->isShowing()) continue;
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
        return true;
    }
    return false;
}

void ProgressHUD::setLabelText(const std::string& text) {
    label_ = text;
    setNeedsLayout();
}

void ProgressHUD::setCustomView(std::shared_ptr<View> view) {
    if (custom_ && custom_->superview().get() == this) custom_->removeFromSuperview();
    custom_ = std::move(view);
    if (custom_) addSubview(custom_);
    setNeedsLayout();
}

void ProgressHUD::setMode(HUDMode mode) {
    mode_ = mode;
    setNeedsLayout();
}

void ProgressHUD::setDimBackground(bool dim) {
    dim_ = dim;
    setNeedsDisplay();
}

void ProgressHUD::show(bool animated) {
    foundation::RunLoop::main().cancel(hideTimer_);
    hideTimer_ = 0;
    ++transitions_;
    showing_ = true;
    if (!animated) {
        setAlpha(1);
        return;
    }
    setAlpha(0);
    Animator::animate(kAnimationDuration, [this] { setAlpha(1); });
}

void ProgressHUD::hide(bool animated) {
    foundation::RunLoop::main().cancel(hideTimer_);
    hideTimer_ = 0;
    std::uint64_t transition = ++transitions_;
    showing_ = false;
    if (!animated) {
        setAlpha(0);
        done(transition);
        return;
    }
    Animator::animate(
        kAnimationDuration, [this] { setAlpha(0); },
        foundation::weakCall(this, [transition](ProgressHUD& hud, bool) { hud.done(transition); }));
}

void ProgressHUD::hide(bool animated, double afterDelay) {
    foundation::RunLoop::main().cancel(hideTimer_);
    hideTimer_ = foundation::RunLoop::main().schedule(
        afterDelay, foundation::weakCall(this, [animated](ProgressHUD& hud) {
            hud.hideTimer_ = 0;
            hud.hide(animated);
        }));
}

void ProgressHUD::done(std::uint64_t transition) {
    if (transition != transitions_ || !removeOnHide_) return;
    removeFromSuperview();
}

void ProgressHUD::layoutSubviews() {
    if (!custom_) return;
    custom_->setHidden(mode_ != HUDMode::CustomView);
    HUDLayout layout = layOut(bounds(), mode_, custom_.get(), label_);
    Rect frame = custom_->frame();
    frame.origin = layout.indicator.origin;
    custom_->setFrame(frame);
}

void ProgressHUD::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    cairo_save(cr);
    if (dim_) {
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
        cairo_fill(cr);
    }
    HUDLayout layout = layOut(bounds, mode_, custom_.get(), label_);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
    addRoundedRect(cr, layout.panel, kCornerRadius);
    cairo_fill(cr);
    cairo_restore(cr);
    if (mode_ == HUDMode::Indeterminate) drawActivityIndicator(cr, layout.indicator);
    drawText(cr, label_, kLabelFont, Color::white(), layout.label, TextAlignment::Center, 0);
}

void ProgressHUD::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["text"] = label_;
    switch (mode_) {
        case HUDMode::Indeterminate:
            into["mode"] = "indeterminate";
            break;
        case HUDMode::CustomView:
            into["mode"] = "customView";
            break;
        case HUDMode::Text:
            into["mode"] = "text";
            break;
    }
    auto icon = std::dynamic_pointer_cast<ImageView>(custom_);
    into["icon"] = icon ? description::picture(icon->image()) : nlohmann::ordered_json(nullptr);
    into["showing"] = showing_;
}

}  // namespace ui
