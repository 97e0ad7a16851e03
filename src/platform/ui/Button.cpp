#include "platform/ui/Button.h"

#include <nlohmann/json.hpp>

#include "platform/ui/DescriptionValues.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

namespace {

template <class Map>
auto forState(const Map& values, ControlState state) -> typename Map::mapped_type {
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (auto it = values.find(ControlState::Normal); it != values.end()) return it->second;
    return {};
}

const char* stateName(ControlState state) {
    switch (state) {
        case ControlState::Normal:
            return "normal";
        case ControlState::Highlighted:
            return "highlighted";
        case ControlState::Selected:
            return "selected";
        case ControlState::Disabled:
            return "disabled";
    }
    return "normal";
}

template <class Map, class Value>
nlohmann::ordered_json perState(const Map& values, Value value) {
    auto into = nlohmann::ordered_json::object();
    for (const auto& [state, held] : values) into[stateName(state)] = value(held);
    return into;
}

}  // namespace

std::shared_ptr<Button> Button::create(ButtonType type, Rect frame) {
    auto button = std::shared_ptr<Button>(new Button(frame));
    button->type_ = type;
    return button;
}

void Button::setBackgroundImage(std::shared_ptr<graphics::Image> image, ControlState state) {
    backgrounds_[state] = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<graphics::Image> Button::backgroundImage(ControlState state) const {
    auto it = backgrounds_.find(state);
    return it == backgrounds_.end() ? nullptr : it->second;
}

void Button::setImage(std::shared_ptr<graphics::Image> image, ControlState state) {
    images_[state] = std::move(image);
    setNeedsDisplay();
}

std::shared_ptr<graphics::Image> Button::image(ControlState state) const {
    auto it = images_.find(state);
    return it == images_.end() ? nullptr : it->second;
}

void Button::setTitle(const std::string& title, ControlState state) {
    titles_[state] = title;
    setNeedsDisplay();
}

std::string Button::title(ControlState state) const {
    auto it = titles_.find(state);
    return it == titles_.end() ? std::string() : it->second;
}

void Button::setTitleColor(Color color, ControlState state) {
    titleColors_[state] = color;
    setNeedsDisplay();
}

Color Button::titleColor(ControlState state) const {
    if (auto it = titleColors_.find(state); it != titleColors_.end()) return it->second;
    if (auto it = titleColors_.find(ControlState::Normal); it != titleColors_.end())
        return it->second;
    // The platform's defaults: white on custom buttons, the tint on system ones.
    return type_ == ButtonType::System ? Color::rgb255(0, 122, 255) : Color::white();
}

void Button::setTitleFont(graphics::Font font) {
    font_ = std::move(font);
    setNeedsDisplay();
}

std::shared_ptr<graphics::Image> Button::currentBackgroundImage() const {
    return forState(backgrounds_, state());
}

std::shared_ptr<graphics::Image> Button::currentImage() const {
    return forState(images_, state());
}

std::string Button::currentTitle() const {
    return forState(titles_, state());
}

Rect Button::imageRectForContentRect(Rect contentRect) const {
    auto picture = currentImage();
    if (!picture) return Rect::make(contentRect.minX(), contentRect.minY(), 0, 0);
    Size size = picture->size();
    return Rect::make(contentRect.minX() + (contentRect.width() - size.width) / 2,
                      contentRect.minY() + (contentRect.height() - size.height) / 2, size.width,
                      size.height);
}

void Button::draw(cairo_t* cr, Rect bounds) const {
    View::draw(cr, bounds);
    if (auto background = currentBackgroundImage()) background->drawInRect(cr, bounds);
    Rect content = contentRectForBounds(bounds);
    if (auto picture = currentImage())
        drawImage(cr, *picture, imageRectForContentRect(content), ContentMode::ScaleToFill);
    std::string text = currentTitle();
    if (!text.empty())
        drawText(cr, text, font_, titleColor(state()), titleRectForContentRect(content),
                 TextAlignment::Center, 1);
}

void Button::writeDescription(nlohmann::ordered_json& into) const {
    Control::writeDescription(into);
    into["titles"] = perState(titles_, [](const std::string& title) { return title; });
    into["backgroundImages"] = perState(backgrounds_, description::picture);
    into["images"] = perState(images_, description::picture);
}

}  // namespace ui
