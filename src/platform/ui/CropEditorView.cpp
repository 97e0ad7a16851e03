#include "platform/ui/CropEditorView.h"

#include <nlohmann/json.hpp>

namespace ui {

namespace {

nlohmann::ordered_json rectJson(Rect rect) {
    return {rect.minX(), rect.minY(), rect.width(), rect.height()};
}

}  // namespace

std::shared_ptr<CropEditorView> CropEditorView::create(Rect frame) {
    auto view = std::shared_ptr<CropEditorView>(new CropEditorView(frame));
    view->setBackgroundColor(Color::black());
    view->setClipsToBounds(true);
    return view;
}

bool CropEditorView::zoomBy(double factor) const {
    // Copied first: the handler may drop the view with its editor.
    auto handler = zoomHandler_;
    if (!handler) return false;
    handler(factor);
    return true;
}

void CropEditorView::setImage(std::shared_ptr<graphics::Image> image) {
    image_ = std::move(image);
    setNeedsDisplay();
}

void CropEditorView::setImageRect(Rect rect) {
    imageRect_ = rect;
    setNeedsDisplay();
}

void CropEditorView::setCropRect(Rect rect) {
    cropRect_ = rect;
    setNeedsDisplay();
}

void CropEditorView::writeDescription(nlohmann::ordered_json& into) const {
    View::writeDescription(into);
    into["cropRect"] = rectJson(cropRect_);
    into["imageRect"] = rectJson(imageRect_);
}

void CropEditorView::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    if (image_) image_->drawInRect(cr, imageRect_);
    if (cropRect_.isEmpty()) return;
    cairo_save(cr);
    // Everything outside the box is dimmed (even-odd: the box is a hole).
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    cairo_rectangle(cr, bounds.minX(), bounds.minY(), bounds.width(), bounds.height());
    cairo_rectangle(cr, cropRect_.minX(), cropRect_.minY(), cropRect_.width(), cropRect_.height());
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_set_line_width(cr, 1);
    cairo_rectangle(cr, cropRect_.minX() + 0.5, cropRect_.minY() + 0.5, cropRect_.width() - 1,
                    cropRect_.height() - 1);
    cairo_stroke(cr);
    cairo_restore(cr);
}

}  // namespace ui
