#pragma once
// Colours as red, green, blue and alpha from 0 to 1.
#include <cstdint>

namespace graphics {

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 0;
    static constexpr Color rgb(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
    // Components from 0 to 255, alpha from 0 to 1.
    static constexpr Color rgb255(double r, double g, double b, double a = 1) {
        return {r / 255.0, g / 255.0, b / 255.0, a};
    }
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color clear() { return {0, 0, 0, 0}; }
    bool operator==(const Color&) const = default;
};

}  // namespace graphics
