#include "web/JavaScriptText.h"

#include <cstdint>
#include <cstdio>

namespace app {

namespace {

// The length of the valid UTF-8 sequence at `at` and its code point; 0 when
// the bytes there are no valid sequence.
std::size_t decodeUTF8(const std::string& text, std::size_t at, std::uint32_t& codePoint) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    std::size_t length = lead < 0x80           ? 1
                         : (lead >> 5) == 0x6  ? 2
                         : (lead >> 4) == 0xE  ? 3
                         : (lead >> 3) == 0x1E ? 4
                                               : 0;
    if (length == 0 || at + length > text.size()) return 0;
    codePoint = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr std::uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[length] || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

std::string unicodeEscape(std::uint32_t codeUnit) {
    char text[8];
    std::snprintf(text, sizeof text, "\\u%04X", static_cast<unsigned>(codeUnit));
    return text;
}

}  // namespace

std::string javaScriptStringLiteral(const std::string& text) {
    std::string literal = "\"";
    for (std::size_t i = 0; i < text.size();) {
        std::uint32_t codePoint = 0;
        std::size_t length = decodeUTF8(text, i, codePoint);
        if (length == 0) {
            literal += "\\uFFFD";
            ++i;
            continue;
        }
        switch (codePoint) {
            case '"':
                literal += "\\\"";
                break;
            case '\\':
                literal += "\\\\";
                break;
            case '\n':
                literal += "\\n";
                break;
            case '\r':
                literal += "\\r";
                break;
            case '\t':
                literal += "\\t";
                break;
            // "<" closes no literal, but "</script>" would close a script
            // element if the text ever lands in one, and "<!--" opens a
            // comment there.
            case '<':
            case 0x2028:
            case 0x2029:
                literal += unicodeEscape(codePoint);
                break;
            default:
                if (codePoint < 0x20 || codePoint == 0x7F)
                    literal += unicodeEscape(codePoint);
                else
                    literal.append(text, i, length);
        }
        i += length;
    }
    return literal + "\"";
}

std::string getLoginScript(const std::string& unionid, const std::string& nickname,
                           const std::string& headimgurl) {
    return "javascript:getLogin(" + javaScriptStringLiteral(unionid) + "," +
           javaScriptStringLiteral(nickname) + "," + javaScriptStringLiteral(headimgurl) + ")";
}

std::string paySuccessScript(const std::string& answer) {
    return "javascript:paysuccess(" + javaScriptStringLiteral(answer) + ")";
}

}  // namespace app
