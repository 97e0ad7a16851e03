#pragma once
// Scripts that carry values into a page. A value from outside (a WeChat
// nickname, say) is written as a JavaScript string literal, so that no
// quotation mark, backslash, line break, U+2028/U+2029 or "</script>" in it
// can end the literal early: the page receives the value, never runs it.
#include <string>

namespace app {

// The text as a double-quoted JavaScript string literal, quotes included.
// Plain text (no quote, backslash, control character, "<", U+2028 or
// U+2029) comes out as itself between the quotes. Bytes that are not UTF-8
// become U+FFFD.
std::string javaScriptStringLiteral(const std::string& text);

// "javascript:getLogin("UNIONID","NICKNAME","HEADIMGURL")".
std::string getLoginScript(const std::string& unionid, const std::string& nickname,
                           const std::string& headimgurl);

// "javascript:paysuccess("ANSWER")".
std::string paySuccessScript(const std::string& answer);

}  // namespace app
