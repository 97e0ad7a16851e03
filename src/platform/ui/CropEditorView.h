#pragma once
// The crop editor's picture area: the picture where the editor placed it,
// dimmed outside the crop box, and the box's white outline.
#include <functional>

#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

class CropEditorView : public View {
public:
    static std::shared_ptr<CropEditorView> create(Rect frame = {});
    const char* className() const override { return "CropEditorView"; }

    void setImage(std::shared_ptr<graphics::Image> image);
    std::shared_ptr<graphics::Image> image() const { return image_; }
    // Both in this view's coordinates.
    void setImageRect(Rect rect);
    Rect imageRect() const { return imageRect_; }
    void setCropRect(Rect rect);
    Rect cropRect() const { return cropRect_; }

    // What a wheel zoom over the view does (see ZoomInput.h); the editor
    // sets it. zoomBy is false when nothing takes it.
    void setZoomHandler(std::function<void(double)> handler) { zoomHandler_ = std::move(handler); }
    bool zoomBy(double factor) const;

    // Adds the crop box and the picture's place.
    void writeDescription(nlohmann::ordered_json& into) const override;
    void draw(cairo_t* cr, Rect bounds) const override;

protected:
    using View::View;

private:
    std::shared_ptr<graphics::Image> image_;
    Rect imageRect_, cropRect_;
    std::function<void(double)> zoomHandler_;
};

}  // namespace ui
