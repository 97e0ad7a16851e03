#include "support/HXAddtions.h"

std::string HXAddtions::jsonStringWithString(const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    out.reserve(text.size() + 2);
    for (char ch : text) {
        auto c = static_cast<unsigned char>(ch);
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else {
            out += ch;
        }
    }
    out += '"';
    return out;
}

std::string HXAddtions::jsonStringWithArray(const Value& array) {
    std::string out = "[";
    bool first = true;
    if (array.is_array())
        for (const auto& element : array) {
            auto text = jsonStringWithObject(element);
            // Left out with no separator for it.
            if (!text) continue;
            if (!first) out += ',';
            out += *text;
            first = false;
        }
    return out + "]";
}

std::string HXAddtions::jsonStringWithDictionary(const Value& dictionary) {
    std::string out = "{";
    bool first = true;
    if (dictionary.is_object())
        for (const auto& [key, value] : dictionary.items()) {
            auto text = jsonStringWithObject(value);
            if (!text) continue;
            if (!first) out += ',';
            out += '"' + key + "\":" + *text;
            first = false;
        }
    return out + "}";
}

std::optional<std::string> HXAddtions::jsonStringWithObject(const Value& object) {
    if (object.is_string()) return jsonStringWithString(object.get_ref<const std::string&>());
    if (object.is_object()) return jsonStringWithDictionary(object);
    if (object.is_array()) return jsonStringWithArray(object);
    return std::nullopt;
}
