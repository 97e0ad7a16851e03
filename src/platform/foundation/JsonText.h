#pragma once
// JSON text from outside the process (sockets, files, replies, pages).
//
// Deeply nested JSON is refused before it is parsed: the JSON library walks
// values recursively (dumping, comparing, copying), so a few hundred kilobytes
// of brackets would overflow the stack wherever the value went next.
#include <nlohmann/json.hpp>
#include <string_view>

#include "platform/foundation/Result.h"

namespace foundation {

// Nesting deeper than this is refused; no real payload comes near it.
inline constexpr int kMaxJsonDepth = 64;

// The deepest nesting of arrays and objects in `text` (brackets inside
// strings do not count); stops counting once past `limit`.
int jsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

// Parses `text`; the error says why it was refused (too deep, or where the
// syntax is broken). Works for nlohmann::json and nlohmann::ordered_json.
template <class Json = nlohmann::json>
Result<Json> parseJson(std::string_view text, int maxDepth = kMaxJsonDepth) {
    if (jsonNestingDepth(text, maxDepth) > maxDepth)
        return failure("JSON nested deeper than " + std::to_string(maxDepth) + " levels");
    try {
        return Json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return failure(std::string("invalid JSON: ") + error.what());
    }
}

}  // namespace foundation
