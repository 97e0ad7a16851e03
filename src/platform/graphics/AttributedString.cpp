#include "platform/graphics/AttributedString.h"

namespace graphics {

namespace {

// Length in bytes and in UTF-16 units of the sequence starting at i.
struct Step {
    std::size_t bytes;
    int units;
};

Step stepAt(const std::string& s, std::size_t i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char lead = byte(i);
    std::size_t need = lead < 0x80           ? 1
                       : (lead >> 5) == 0x6  ? 2
                       : (lead >> 4) == 0xE  ? 3
                       : (lead >> 3) == 0x1E ? 4
                                             : 0;
    if (need == 0 || i + need > s.size()) return {1, 1};
    for (std::size_t k = 1; k < need; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return {1, 1};
    return {need, need == 4 ? 2 : 1};
}

}  // namespace

std::int64_t utf16Length(const std::string& utf8) {
    std::int64_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        Step step = stepAt(utf8, i);
        i += step.bytes;
        units += step.units;
    }
    return units;
}

std::int64_t AttributedString::length() const {
    return utf16Length(text_);
}

std::size_t AttributedString::byteOffset(std::int64_t utf16Index) const {
    std::int64_t units = 0;
    std::size_t i = 0;
    while (i < text_.size() && units < utf16Index) {
        Step step = stepAt(text_, i);
        i += step.bytes;
        units += step.units;
    }
    return i;
}

bool AttributedString::within(std::int64_t location, std::int64_t length) const {
    std::int64_t n = this->length();
    return location >= 0 && length >= 0 && location <= n && length <= n - location;
}

void AttributedString::addForegroundColor(Color color, std::int64_t location, std::int64_t length) {
    if (!within(location, length)) return;
    Run run{location, length, {}};
    run.attributes.foregroundColor = color;
    runs_.push_back(run);
}

void AttributedString::addFont(Font font, std::int64_t location, std::int64_t length) {
    if (!within(location, length)) return;
    Run run{location, length, {}};
    run.attributes.font = std::move(font);
    runs_.push_back(run);
}

void AttributedString::addUnderlineStyle(std::int32_t style, std::int64_t location,
                                         std::int64_t length) {
    if (!within(location, length)) return;
    Run run{location, length, {}};
    run.attributes.underlineStyle = style;
    runs_.push_back(run);
}

TextAttributes AttributedString::attributesAt(std::int64_t index) const {
    TextAttributes at;
    for (const auto& run : runs_) {
        if (index < run.location || index >= run.location + run.length) continue;
        if (run.attributes.foregroundColor) at.foregroundColor = run.attributes.foregroundColor;
        if (run.attributes.font) at.font = run.attributes.font;
        if (run.attributes.underlineStyle) at.underlineStyle = run.attributes.underlineStyle;
    }
    return at;
}

}  // namespace graphics
