#pragma once
#include <map>

#include "platform/graphics/Font.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Control.h"

namespace ui {

enum class ButtonType { Custom, System };

// A button: background picture, picture and title per state; a tap sends
// TouchUpInside.
class Button : public Control {
public:
    static std::shared_ptr<Button> create(ButtonType type = ButtonType::Custom, Rect frame = {});
    const char* className() const override { return "Button"; }
    ButtonType buttonType() const { return type_; }

    void setBackgroundImage(std::shared_ptr<graphics::Image> image, ControlState state);
    std::shared_ptr<graphics::Image> backgroundImage(ControlState state) const;
    void setImage(std::shared_ptr<graphics::Image> image, ControlState state);
    std::shared_ptr<graphics::Image> image(ControlState state) const;
    void setTitle(const std::string& title, ControlState state);
    std::string title(ControlState state) const;
    void setTitleColor(Color color, ControlState state);
    Color titleColor(ControlState state) const;
    graphics::Font titleFont() const { return font_; }
    void setTitleFont(graphics::Font font);
    // What shows now: the current state's value, else the normal one.
    std::shared_ptr<graphics::Image> currentBackgroundImage() const;
    std::shared_ptr<graphics::Image> currentImage() const;
    std::string currentTitle() const;

    // Where the content goes, in the button's bounds: the content
    // rectangle, and within it the picture's and the title's. By default
    // the picture stands centred at its own size and the title takes the
    // whole content rectangle, centred; subclasses lay them out otherwise.
    virtual Rect contentRectForBounds(Rect bounds) const { return bounds; }
    virtual Rect imageRectForContentRect(Rect contentRect) const;
    virtual Rect titleRectForContentRect(Rect contentRect) const { return contentRect; }

    // Adds the titles, background pictures and pictures set per state.
    void writeDescription(nlohmann::ordered_json& into) const override;
    void draw(cairo_t* cr, Rect bounds) const override;

protected:
    using Control::Control;

private:
    ButtonType type_ = ButtonType::Custom;
    std::map<ControlState, std::shared_ptr<graphics::Image>> backgrounds_, images_;
    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> titleColors_;
    graphics::Font font_ = graphics::Font::systemFont(15);
};

}  // namespace ui
