#pragma once
// How the advertising stand-ins write what they were asked into the call
// record: numbers as their shortest text, rectangles as "{x, y, w, h}".
#include <string>

#include "platform/graphics/Geometry.h"

namespace services {

std::string adNumberText(double value);
std::string adRectText(const graphics::Rect& rect);
inline const char* adFlagText(bool flag) {
    return flag ? "YES" : "NO";
}

}  // namespace services
