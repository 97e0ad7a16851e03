#include "platform/ui/ActivityIndicatorView.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/foundation/RunLoop.h"

namespace ui {

namespace {

constexpr int kSpokes = 12;
constexpr double kTurnSeconds = 1;

}  // namespace

std::shared_ptr<ActivityIndicatorView> ActivityIndicatorView::create(
    ActivityIndicatorViewStyle style, Rect frame) {
    auto view = std::shared_ptr<ActivityIndicatorView>(new ActivityIndicatorView(frame));
    view->style_ = style;
    view->setHidden(true);
    return view;
}

void ActivityIndicatorView::startAnimating() {
    if (animating_) return;
    animating_ = true;
    startedAt_ = foundation::RunLoop::main().now();
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    if (!animating_) return;
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool hides) {
    hidesWhenStopped_ = hides;
    setHidden(hides && !animating_);
}

Color ActivityIndicatorView::color() const {
    return style_ == ActivityIndicatorViewStyle::Gray ? Color::rgb(0.5, 0.5, 0.5) : Color::white();
}

void ActivityIndicatorView::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    double size = std::min(bounds.width(), bounds.height());
    if (size <= 0) return;
    double cx = bounds.minX() + bounds.width() / 2, cy = bounds.minY() + bounds.height() / 2;
    double outer = size / 2, inner = outer / 2;
    // The brightest spoke steps round with the clock while animating.
    int lead = 0;
    if (animating_) {
        double turns = (foundation::RunLoop::main().now() - startedAt_) / kTurnSeconds;
        lead = static_cast<int>(std::floor((turns - std::floor(turns)) * kSpokes)) % kSpokes;
    }
    Color c = color();
    cairo_save(cr);
    cairo_set_line_width(cr, size / 10);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kSpokes; ++i) {
        double angle = 2 * std::numbers::pi * i / kSpokes - std::numbers::pi / 2;
        int age = ((lead - i) % kSpokes + kSpokes) % kSpokes;  // 0: the brightest
        cairo_set_source_rgba(cr, c.red, c.green, c.blue,
                              c.alpha * (1.0 - 0.75 * age / (kSpokes - 1)));
        cairo_move_to(cr, cx + inner * std::cos(angle), cy + inner * std::sin(angle));
        cairo_line_to(cr, cx + (outer - size / 20) * std::cos(angle),
                      cy + (outer - size / 20) * std::sin(angle));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
    // The next frame shows the next spoke.
    if (animating_) setNeedsDisplay();
}

void ActivityIndicatorView::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["animating"] = animating_;
}

}  // namespace ui
