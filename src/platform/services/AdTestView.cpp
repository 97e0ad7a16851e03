#include "platform/services/AdTestView.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/ui/Label.h"

namespace services {

std::shared_ptr<AdTestView> AdTestView::create(ui::Rect frame, std::string kind,
                                               std::string placement) {
    return std::shared_ptr<AdTestView>(
        new AdTestView(frame, std::move(kind), std::move(placement)));
}

AdTestView::AdTestView(ui::Rect frame, std::string kind, std::string placement)
    : ui::View(frame), kind_(std::move(kind)), placement_(std::move(placement)) {
    setBackgroundColor(kFill);
    setClipsToBounds(true);
}

void AdTestView::writeDescription(nlohmann::ordered_json& into) const {
    ui::View::writeDescription(into);
    into["kind"] = kind_;
    into["placement"] = placement_;
}

void AdTestView::draw(cairo_t* cr, ui::Rect bounds) const {
    ui::View::draw(cr, bounds);
    if (bounds.isEmpty()) return;
    // Diagonal stripes along the edges and a dashed frame: nothing a real
    // advertisement would look like.
    const double w = bounds.width(), h = bounds.height();
    const double edge = std::min(6.0, std::min(w, h) / 8);
    cairo_save(cr);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_rectangle(cr, edge, edge, w - 2 * edge, h - 2 * edge);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_clip(cr);
    cairo_set_source_rgba(cr, kMark.red, kMark.green, kMark.blue, kMark.alpha);
    for (double x = -h; x < w; x += 2 * edge + 4) {
        cairo_move_to(cr, x, h);
        cairo_line_to(cr, x + h, 0);
        cairo_line_to(cr, x + h + edge, 0);
        cairo_line_to(cr, x + edge, h);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
    cairo_restore(cr);

    // The words, as large as the panel allows: the mark on one line, what
    // and where on the next.
    const double inner = std::max(0.0, h - 2 * edge);
    const bool roomy = inner >= 80;
    const double markSize = roomy ? std::min(34.0, inner / 6) : std::max(8.0, inner * 0.42);
    const double lineSize = roomy ? std::min(15.0, inner / 12) : std::max(6.0, inner * 0.24);
    // A long placement (an ad unit) may take a second line where there is
    // room for one.
    const int lines = roomy ? 2 : 1;
    const double markHeight = markSize * 1.4;
    const double lineHeight =
        ui::measureText(kind_ + " · " + placement_, graphics::Font::systemFont(lineSize),
                        w - 2 * edge, lines)
            .height;
    double top = (h - markHeight - lineHeight) / 2;
    ui::drawText(cr, "测试广告 · TEST AD", graphics::Font::boldSystemFont(markSize), kMark,
                 ui::Rect::make(edge, top, w - 2 * edge, markHeight), ui::TextAlignment::Center, 1);
    ui::drawText(cr, kind_ + " · " + placement_, graphics::Font::systemFont(lineSize),
                 ui::Color::white(),
                 ui::Rect::make(edge, top + markHeight, w - 2 * edge, lineHeight),
                 ui::TextAlignment::Center, lines);
}

}  // namespace services
