#pragma once
// JSON text from texts, arrays and dictionaries, with no spaces and no line
// breaks. Dictionaries are written in their own key order (ordered_json
// keeps the order of insertion); keys go between double quotes as they are.
// Values of other kinds (numbers, booleans, null) are left out of the text,
// and asked for on their own they give nothing.
//
// Texts are escaped so that the output always reads back as the input: the
// backslash first, then the line feed (\n), the double quote (\") and every
// other control character (\u00XX); everything else is copied.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

struct HXAddtions {
    using Value = nlohmann::ordered_json;

    static std::string jsonStringWithString(const std::string& text);
    static std::string jsonStringWithArray(const Value& array);
    static std::string jsonStringWithDictionary(const Value& dictionary);
    // A text, a dictionary or an array, tested in that order; nothing for
    // anything else.
    static std::optional<std::string> jsonStringWithObject(const Value& object);
};
