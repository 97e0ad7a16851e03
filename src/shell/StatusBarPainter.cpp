#include "shell/StatusBarPainter.h"

#include <pango/pangocairo.h>

#include <cmath>

namespace shell {

namespace {

constexpr double kMargin = 6;
constexpr int kSpinnerSpokes = 12;

void paintSignal(cairo_t* cr, double x, double midY) {
    for (int i = 0; i < 5; ++i) {
        cairo_arc(cr, x + 3 + i * 7, midY, 2.75, 0, 2 * M_PI);
        cairo_fill(cr);
    }
}

// The spinning activity indicator: spokes that fade behind the leading one.
void paintSpinner(cairo_t* cr, double cx, double cy, double phase) {
    int lead = static_cast<int>(std::fmod(phase, 1.0) * kSpinnerSpokes);
    cairo_save(cr);
    cairo_set_line_width(cr, 1.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < kSpinnerSpokes; ++i) {
        double angle = 2 * M_PI * i / kSpinnerSpokes;
        int behind = (lead - i + kSpinnerSpokes) % kSpinnerSpokes;
        cairo_set_source_rgba(cr, 0, 0, 0, 1.0 - behind * 0.07);
        cairo_move_to(cr, cx + 3 * std::cos(angle), cy + 3 * std::sin(angle));
        cairo_line_to(cr, cx + 6 * std::cos(angle), cy + 6 * std::sin(angle));
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void paintBattery(cairo_t* cr, double right, double midY) {
    const double w = 22, h = 10;
    double x = right - w - 3;
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, x + 0.5, midY - h / 2 + 0.5, w - 1, h - 1);
    cairo_stroke(cr);
    cairo_rectangle(cr, x + 2, midY - h / 2 + 2, w - 4, h - 4);
    cairo_fill(cr);
    cairo_rectangle(cr, x + w, midY - 2, 2, 4);
    cairo_fill(cr);
}

void paintClock(cairo_t* cr, graphics::Rect frame, std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M", &local);

    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoFontDescription* font = pango_font_description_from_string("Sans Bold 12px");
    pango_layout_set_font_description(layout, font);
    pango_font_description_free(font);
    pango_layout_set_text(layout, text, -1);
    int width = 0, height = 0;
    pango_layout_get_pixel_size(layout, &width, &height);
    cairo_move_to(cr, (frame.minX() + frame.width() / 2) - width / 2.0,
                  (frame.minY() + frame.height() / 2) - height / 2.0);
    pango_cairo_show_layout(cr, layout);
    g_object_unref(layout);
}

}  // namespace

void paintStatusBar(cairo_t* cr, graphics::Rect frame, const StatusBarState& state) {
    if (frame.isEmpty()) return;
    cairo_save(cr);
    cairo_rectangle(cr, frame.minX(), frame.minY(), frame.width(), frame.height());
    cairo_clip(cr);
    cairo_set_source_rgb(cr, 0, 0, 0);
    double midY = frame.minY() + frame.height() / 2;
    paintSignal(cr, frame.minX() + kMargin, midY);
    if (state.networkActivity)
        paintSpinner(cr, frame.minX() + kMargin + 46, midY, state.spinnerPhase);
    paintClock(cr, frame, state.now);
    paintBattery(cr, frame.maxX() - kMargin, midY);
    cairo_restore(cr);
}

}  // namespace shell
