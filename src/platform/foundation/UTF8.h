#pragma once
// UTF-8 validity of a byte string. U+0000 is a character like any other: a
// NUL byte inside a text is valid UTF-8 (GLib's checks stop at the first NUL
// and call the text invalid, which is not what a byte string needs).
#include <string_view>

namespace foundation {

// True when every byte belongs to a well-formed UTF-8 sequence (no overlong
// forms, no surrogates, nothing above U+10FFFF, no sequence cut short).
bool isValidUTF8(std::string_view bytes);

}  // namespace foundation
