#include "platform/services/AdCallText.h"

#include <cstdio>

namespace services {

std::string adNumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

std::string adRectText(const graphics::Rect& rect) {
    return "{" + adNumberText(rect.minX()) + ", " + adNumberText(rect.minY()) + ", " +
           adNumberText(rect.width()) + ", " + adNumberText(rect.height()) + "}";
}

}  // namespace services
