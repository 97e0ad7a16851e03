#include "platform/ui/Nib.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/foundation/AtomicFile.h"
#include "platform/graphics/Image.h"

namespace ui {

namespace {

std::string textAt(const nlohmann::json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

foundation::Result<Nib> Nib::parse(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return foundation::failure("not a JSON object");
    auto controls = json.find("controls");
    if (controls == json.end() || !controls->is_array())
        return foundation::failure("no \"controls\" list");
    Nib nib;
    for (const auto& item : *controls) {
        if (!item.is_object()) return foundation::failure("a control that is no object");
        NibControl control;
        control.title = textAt(item, "title");
        control.action = textAt(item, "action");
        control.outlet = textAt(item, "outlet");
        auto frame = item.find("frame");
        if (frame == item.end() || !frame->is_array() || frame->size() != 4)
            return foundation::failure("a control without a frame of four numbers");
        double values[4];
        for (std::size_t i = 0; i < 4; ++i) {
            if (!(*frame)[i].is_number())
                return foundation::failure("a control without a frame of four numbers");
            values[i] = (*frame)[i].get<double>();
        }
        control.frame = graphics::Rect::make(values[0], values[1], values[2], values[3]);
        auto bottom = item.find("bottom");
        control.fromBottom = bottom != item.end() && bottom->is_boolean() && bottom->get<bool>();
        nib.controls.push_back(std::move(control));
    }
    return nib;
}

foundation::Result<Nib> Nib::load(const std::string& name, const std::string& bundleDirectory) {
    std::string folder =
        bundleDirectory.empty() ? graphics::Image::resourceDirectory() : bundleDirectory;
    if (folder.empty()) return foundation::failure("no resource folder to find " + name + " in");
    auto path = (std::filesystem::path(folder) / (name + ".nib.json")).string();
    auto text = foundation::readFile(path);
    if (!text) return foundation::failure("cannot read " + path + ": " + text.error());
    auto nib = parse(*text);
    if (!nib) return foundation::failure(path + ": " + nib.error());
    return nib;
}

}  // namespace ui
