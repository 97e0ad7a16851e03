#include "platform/ui/DescriptionValues.h"

#include <cxxabi.h>

#include <cstdlib>

namespace ui::description {

Json rect(graphics::Rect rect) {
    return Json::array({rect.minX(), rect.minY(), rect.width(), rect.height()});
}

Json picture(const std::shared_ptr<graphics::Image>& image) {
    if (!image) return nullptr;
    return image->resourceName();
}

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    // Templates do not describe screens; the last "::" is the namespace's.
    if (auto colon = name.rfind("::"); colon != std::string::npos) name.erase(0, colon + 2);
    return name;
}

}  // namespace ui::description
