#pragma once
// A text with attributes over ranges: foreground colour, font and underline
// style. Ranges count UTF-16 code units, as the platform's strings do (a
// Chinese character is one, a character beyond the basic plane two).
// Attributes added later win over earlier ones of the same kind where they
// overlap; kinds do not disturb each other.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"

namespace graphics {

// The platform's underline styles: none 0, single 1, thick 2, double 9
// (higher bits carry a dash pattern, which drawing here leaves out).
enum UnderlineStyle : std::int32_t {
    UnderlineStyleNone = 0x00,
    UnderlineStyleSingle = 0x01,
    UnderlineStyleThick = 0x02,
    UnderlineStyleDouble = 0x09,
};

struct TextAttributes {
    std::optional<Color> foregroundColor;
    std::optional<Font> font;
    std::optional<std::int32_t> underlineStyle;
    bool operator==(const TextAttributes&) const = default;
};

class AttributedString {
public:
    struct Run {
        std::int64_t location = 0, length = 0;
        TextAttributes attributes;  // only the kind it sets
    };

    explicit AttributedString(std::string text = {}) : text_(std::move(text)) {}
    const std::string& string() const { return text_; }
    // In UTF-16 code units.
    std::int64_t length() const;

    // Each adds one attribute over the range; a range not within the text
    // is ignored.
    void addForegroundColor(Color color, std::int64_t location, std::int64_t length);
    void addFont(Font font, std::int64_t location, std::int64_t length);
    void addUnderlineStyle(std::int32_t style, std::int64_t location, std::int64_t length);

    // Every addition, oldest first.
    const std::vector<Run>& runs() const { return runs_; }
    // What applies at one UTF-16 index.
    TextAttributes attributesAt(std::int64_t index) const;
    // The byte offset in string() where a UTF-16 index begins (the end for
    // an index at or past the end).
    std::size_t byteOffset(std::int64_t utf16Index) const;

private:
    bool within(std::int64_t location, std::int64_t length) const;
    std::string text_;
    std::vector<Run> runs_;
};

// UTF-16 code units of a UTF-8 text; a byte that begins no valid sequence
// counts as one unit.
std::int64_t utf16Length(const std::string& utf8);

}  // namespace graphics
