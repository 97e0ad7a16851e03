#include "web/JavaScriptText.h"

#include <cstdint>
#include <cstdio>

#include "platform/foundation/UTF8.h"

namespace app {

namespace {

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
        std::size_t length = foundation::decodeUTF8(text, i, codePoint);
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
