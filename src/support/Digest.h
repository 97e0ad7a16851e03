#pragma once
#include <string>

namespace app {

// MD5 of the text's UTF-8 bytes up to the first zero byte, as 32 lower-case
// hexadecimal digits.
std::string md5HexString(const std::string& text);

}  // namespace app
