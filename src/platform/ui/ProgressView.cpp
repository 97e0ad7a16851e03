#include "platform/ui/ProgressView.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numbers>

#include "platform/foundation/Log.h"

namespace ui {

namespace {

void fill(cairo_t* cr, Rect rect, Color color, bool rounded) {
    if (rect.isEmpty()) return;
    cairo_set_source_rgba(cr, color.red, color.green, color.blue, color.alpha);
    double r = rounded ? std::min(rect.width(), rect.height()) / 2 : 0;
    if (r <= 0) {
        cairo_rectangle(cr, rect.minX(), rect.minY(), rect.width(), rect.height());
    } else {
        cairo_new_sub_path(cr);
        cairo_arc(cr, rect.minX() + r, rect.minY() + r, r, std::numbers::pi / 2,
                  3 * std::numbers::pi / 2);
        cairo_arc(cr, rect.maxX() - r, rect.minY() + r, r, 3 * std::numbers::pi / 2,
                  std::numbers::pi / 2);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
}

}  // namespace

std::shared_ptr<ProgressView> ProgressView::create(Rect frame, ProgressViewStyle style) {
    auto view = std::shared_ptr<ProgressView>(new ProgressView(frame));
    view->style_ = style;
    return view;
}

void ProgressView::setProgress(float progress, bool /*animated*/) {
    // Shown at once; the bar's own motion is too small to be worth animating.
    if (std::isnan(progress)) {
        foundation::Log::write("ProgressView: progress is not a number; using 0");
        progress = 0;
    }
    progress_ = std::clamp(progress, 0.0f, 1.0f);
    setNeedsDisplay();
}

void ProgressView::setProgressTintColor(Color color) {
    tint_ = color;
    setNeedsDisplay();
}

void ProgressView::setTrackTintColor(Color color) {
    track_ = color;
    setNeedsDisplay();
}

Rect ProgressView::lineRect(Rect bounds) {
    // The line keeps its height whatever the frame's; a taller frame leaves
    // it across the middle (a transform still scales it, as any drawing).
    double height = std::min(kLineHeight, std::max(0.0, bounds.height()));
    return Rect::make(bounds.minX(), bounds.minY() + (bounds.height() - height) / 2, bounds.width(),
                      height);
}

void ProgressView::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    // The bar style is flat from edge to edge; the default one has round ends.
    bool rounded = style_ == ProgressViewStyle::Default;
    Rect line = lineRect(bounds);
    cairo_save(cr);
    fill(cr, line, track_, rounded);
    Rect done = line;
    done.size.width = line.width() * progress_;
    fill(cr, done, tint_, rounded);
    cairo_restore(cr);
}

void ProgressView::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["progress"] = progress_;
}

}  // namespace ui
