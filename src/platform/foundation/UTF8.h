#pragma once
// UTF-8 of byte strings. U+0000 is a character like any other: a NUL byte
// inside a text is valid UTF-8 (GLib's checks stop at the first NUL and call
// the text invalid, which is not what a byte string needs).
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace foundation {

// The length of the well-formed UTF-8 sequence at `at` and its code point;
// 0 when the bytes there are none (a stray or cut-short sequence, an
// overlong form, a surrogate, anything above U+10FFFF).
std::size_t decodeUTF8(std::string_view text, std::size_t at, std::uint32_t& codePoint);

// True when every byte belongs to a well-formed UTF-8 sequence.
bool isValidUTF8(std::string_view bytes);

}  // namespace foundation
