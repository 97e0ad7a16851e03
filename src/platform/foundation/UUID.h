#pragma once
#include <optional>
#include <string>

namespace foundation {
// A new random UUID as 36 characters: upper-case hex in groups 8-4-4-4-12.
std::optional<std::string> makeUUIDString();
}  // namespace foundation
