// Fuzz target: the JSON writer. The input, when it is JSON, is written again
// by the writer (texts, arrays and dictionaries; other kinds left out) and
// must read back as the same value without those kinds; the input as one
// text, when it is UTF-8, must read back as itself. Keys are written as they
// are, so values with keys that need escaping are only written, not read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/JsonText.h"
#include "support/HXAddtions.h"

namespace {

using Json = nlohmann::ordered_json;

void check(bool holds) {
    if (!holds) std::abort();
}

// The value as the writer sees it: numbers, booleans and nulls left out of
// containers, and nothing at all on their own.
std::optional<Json> writable(const Json& value, bool& keysNeedEscaping) {
    if (value.is_string()) return value;
    if (value.is_array()) {
        Json out = Json::array();
        for (const auto& element : value)
            if (auto kept = writable(element, keysNeedEscaping)) out.push_back(std::move(*kept));
        return out;
    }
    if (value.is_object()) {
        Json out = Json::object();
        for (const auto& [key, element] : value.items()) {
            for (unsigned char c : key)
                if (c == '"' || c == '\\' || c < 0x20) keysNeedEscaping = true;
            if (auto kept = writable(element, keysNeedEscaping)) out[key] = std::move(*kept);
        }
        return out;
    }
    return std::nullopt;
}

bool isUtf8(const std::string& text) {
    try {
        (void)Json(text).dump();
        return true;
    } catch (const nlohmann::json::exception&) {
        return false;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (isUtf8(text)) {
        std::string written = HXAddtions::jsonStringWithString(text);
        auto back = foundation::parseJson<Json>(written);
        check(back.ok() && back.value() == text);
    }

    auto parsed = foundation::parseJson<Json>(text);
    if (!parsed) return 0;
    bool keysNeedEscaping = false;
    auto expected = writable(parsed.value(), keysNeedEscaping);
    auto written = HXAddtions::jsonStringWithObject(parsed.value());
    check(written.has_value() == expected.has_value());
    if (!written) return 0;
    if (keysNeedEscaping) return 0;
    check(written->find('\n') == std::string::npos);
    // Nested no deeper than the input, so the same limit reads it.
    auto back = foundation::parseJson<Json>(*written);
    check(back.ok() && back.value() == *expected);
    return 0;
}
