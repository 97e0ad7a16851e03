#pragma once
#include "platform/graphics/Image.h"
#include "platform/ui/View.h"

namespace ui {

enum class ContentMode { ScaleToFill, ScaleAspectFit, ScaleAspectFill, Center };

class ImageView : public View {
public:
    static std::shared_ptr<ImageView> create(std::shared_ptr<graphics::Image> image = nullptr);
    static std::shared_ptr<ImageView> create(Rect frame);
    const char* className() const override { return "ImageView"; }
    std::shared_ptr<graphics::Image> image() const { return image_; }
    void setImage(std::shared_ptr<graphics::Image> image);
    ContentMode contentMode() const { return mode_; }
    void setContentMode(ContentMode mode);
    // Adds the picture's resource name.
    void writeDescription(nlohmann::ordered_json& into) const override;
    void draw(cairo_t* cr, Rect bounds) const override;

protected:
    using View::View;

private:
    std::shared_ptr<graphics::Image> image_;
    ContentMode mode_ = ContentMode::ScaleToFill;
};

// Draws an image into rect according to a content mode.
void drawImage(cairo_t* cr, const graphics::Image& image, Rect rect, ContentMode mode);

}  // namespace ui
