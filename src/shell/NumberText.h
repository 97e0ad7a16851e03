#pragma once
// Numbers typed on the command line or sent over the control socket: the
// whole text must be one number.
#include <optional>
#include <string>

namespace shell {

// The number the whole text spells (strtod's forms, leading blanks
// allowed); nothing for trailing text, infinity or NaN.
std::optional<double> finiteNumber(const std::string& text);

// A coordinate: a finite number with nothing before or after it.
std::optional<double> coordinate(const std::string& text);

// A whole decimal number that fits an int: digits after an optional minus
// sign, making up the whole text (no blanks, no plus sign, no NUL byte).
std::optional<int> wholeInt(const std::string& text);

}  // namespace shell
