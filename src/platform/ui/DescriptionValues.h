#pragma once
// The pieces every view and controller description is made of, written the
// same way everywhere: rectangles as [x, y, width, height], pictures by
// their resource name, classes by their own name without the namespace.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <typeinfo>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace ui::description {

using Json = nlohmann::ordered_json;

Json rect(graphics::Rect rect);
// The resource name ("back.png"); "" for a picture not loaded by name (one
// drawn in code); null for no picture at all.
Json picture(const std::shared_ptr<graphics::Image>& image);
// The dynamic type's name without its namespaces ("WebViewController").
std::string typeName(const std::type_info& type);

}  // namespace ui::description
