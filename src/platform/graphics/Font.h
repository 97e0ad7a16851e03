/*
 * A font given by family, point size and boldness; the makers give sans-serif at a chosen size,
 * regular or bold.
 */
#pragma once
#include <string>

namespace graphics {

struct Font {
    std::string family = "sans-serif";
    double pointSize = 17;
    bool bold = false;
    static Font systemFont(double size) { return {"sans-serif", size, false}; }
    static Font boldSystemFont(double size) { return {"sans-serif", size, true}; }
    bool operator==(const Font&) const = default;
};

}  // namespace graphics
